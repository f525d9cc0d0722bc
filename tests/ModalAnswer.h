#pragma once
// Answering the modal windows a window test opens: the next modal window found by polling (a modal
// exec() blocks the test), and a file dialog answered with a path as a user types it.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

// Runs handler on the next modal window that opens. The pending timer holds the poll; the poll
// itself holds only a weak reference, so it is freed once it has found the window.
inline void OnNextModal(std::function<void(QWidget *)> handler)
{
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weak = poll;
    *poll = [handler, weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        if (QWidget *m = QApplication::activeModalWidget())
            handler(m);
        else
            QTimer::singleShot(20, [self] { (*self)(); });
    };
    QTimer::singleShot(20, [poll] { (*poll)(); });
}

// A file dialog answered with a path, as a user types it into the name field.
// QFileDialog::selectFile leaves a focused name field alone, and the dialog reads its directory
// in the background and may reset a name given too early, so the name is given again until the
// dialog closes.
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
