#pragma once
// Answers a file dialog of a window test with a path, as a user types it into the name field.
// QFileDialog::selectFile leaves a focused name field alone, and the dialog reads its directory
// in the background and may reset a name given too early, so the name is given again until the
// dialog closes.
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

inline void AnswerFileDialog(QFileDialog *d, const QString &path)
{
    auto give = [d, path] {
        if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        else
            d->selectFile(path);
        static_cast<QDialog *>(d)->accept();
    };
    auto *again = new QTimer(d); // ends with the dialog
    QObject::connect(again, &QTimer::timeout, d, give);
    again->start(200);
    QTimer::singleShot(0, d, give);
}
