#include "app/help/HelpPictureDialog.h"

#include "app/help/HelpPictures.h"

#include <QEvent>
#include <QLabel>
#include <QScreen>

HelpPictureDialog::HelpPictureDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormHelpPicture"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
}

QLabel *HelpPictureDialog::pictureLabel(int tag)
{
    if (QLabel *l = m_pictures.value(tag))
        return l;
    const HelpPage *page = HelpPageForTag(tag);
    if (!page)
        return nullptr;
    const qreal dpr = screen() ? screen()->devicePixelRatio() : 1.0;
    auto *l = new QLabel(this);
    l->setObjectName(QStringLiteral("ImageHelp%1").arg(tag));
    l->setPixmap(QPixmap::fromImage(RenderHelpPicture(*page, dpr).image));
    l->setFixedSize(page->size);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
    l->hide();
    m_pictures.insert(tag, l);
    return l;
}

bool HelpPictureDialog::preparePicture(int tag, const QString &caption)
{
    QLabel *picture = pictureLabel(tag);
    if (!picture)
        return false;
    m_tag = tag;
    QString title = caption;
    if (title.endsWith(QStringLiteral("：")))
        title.chop(1);
    setWindowTitle(title);
    for (QLabel *l : std::as_const(m_pictures))
        l->hide();
    const QSize size = picture->size();
    setFixedSize(size);
    picture->move(0, 0);
    picture->show();
    picture->raise();
    if (QWidget *main = parentWidget()) {
        const QRect m = main->frameGeometry();
        move(m.left() + (m.width() - size.width()) / 2, m.top() + (m.height() - size.height()) / 2);
    }
    return true;
}

bool HelpPictureDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        m_pictures.key(qobject_cast<QLabel *>(watched), 0) != 0) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
