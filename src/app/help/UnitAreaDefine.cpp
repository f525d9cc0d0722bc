#include "app/help/UnitAreaDefine.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace
{
constexpr int kStandardWidth = 300;
constexpr int kStandardHeight = 350;
constexpr int kMargin = 2;
} // namespace

QString FindAreaPicture(const QStringList &folders, const QString &province, const QString &city)
{
    static const char *const kExtensions[] = {".jpg", ".png", ".gif", ".bmp"};
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        for (const char *ext : kExtensions) {
            for (const QString &name : {province, province + QLatin1Char('-') + city}) {
                const QString path = folder + name + QLatin1String(ext);
                if (QFileInfo(path).isFile())
                    return path;
            }
        }
    }
    return {};
}

// `Image_AreaDefine`: the picture scaled proportionally to fit and centred. A double click toggles
// the window's size; a press starts moving the window as if its title bar had been grabbed.
class AreaPictureView : public QWidget
{
  public:
    explicit AreaPictureView(TFormAreaDefine *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("Image_AreaDefine"));
        setToolTip(QStringLiteral("双击放大"));
        setAccessibleName(QStringLiteral("暴雨强度公式适用范围"));
    }

  protected:
    void paintEvent(QPaintEvent *) override
    {
        const QImage &img = m_owner->m_picture;
        if (img.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fit = img.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
        p.drawImage(target, img);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        m_dragging = false;
        m_owner->Image_AreaDefineDblClick();
        e->accept();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // The window system moves the window where it can; elsewhere (offscreen, some Wayland
        // set-ups) the window follows the mouse itself.
        QWindow *w = m_owner->windowHandle();
        m_dragging = !(w && w->startSystemMove());
        m_grab = e->globalPosition().toPoint() - m_owner->pos();
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_dragging && (e->buttons() != Qt::NoButton))
            m_owner->move(e->globalPosition().toPoint() - m_grab);
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }

  private:
    TFormAreaDefine *m_owner;
    bool m_dragging = false;
    QPoint m_grab;
};

TFormAreaDefine::TFormAreaDefine(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint), m_main(mainWindow)
{
    setObjectName(QStringLiteral("FormAreaDefine"));
    setWindowTitle(QStringLiteral("暴雨强度公式适用范围"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_view = new AreaPictureView(this);
    resize(StandardClientSize());
    if (mainWindow)
        mainWindow->installEventFilter(this);
}

int TFormAreaDefine::PixelsPerInch() const
{
    if (m_ppi > 0)
        return m_ppi;
    const QScreen *s = screen();
    if (!s)
        return 96;
    return qRound(s->logicalDotsPerInch() * s->devicePixelRatio());
}

// Sizes are given in pixels at 96 per inch; they scale by ppi / 96 on the screen and are then
// brought back to Qt's device-independent pixels.
QSize TFormAreaDefine::scaled(QSize size) const
{
    const int ppi = PixelsPerInch();
    const qreal dpr = screen() && m_ppi == 0 ? screen()->devicePixelRatio() : 1.0;
    return QSize(qRound(size.width() * ppi / 96 / dpr), qRound(size.height() * ppi / 96 / dpr));
}

QSize TFormAreaDefine::StandardClientSize() const
{
    return scaled(QSize(kStandardWidth, kStandardHeight));
}

QSize TFormAreaDefine::PictureClientSize() const
{
    return scaled(m_picture.size());
}

bool TFormAreaDefine::LoadAreaPicture(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull())
        return false;
    m_picture = img;
    m_file = path;
    m_view->update();
    Dock();
    show();
    return true;
}

void TFormAreaDefine::Image_AreaDefineDblClick()
{
    if (m_picture.isNull())
        return;
    const QSize own = PictureClientSize();
    resize(width() == own.width() ? StandardClientSize() : own);
}

void TFormAreaDefine::Dock()
{
    if (!m_main)
        return;
    const QRect frame = m_main->frameGeometry();
    move(frame.x() + frame.width(), frame.y());
}

bool TFormAreaDefine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main && event->type() == QEvent::Move && isVisible())
        Dock();
    return QWidget::eventFilter(watched, event);
}

void TFormAreaDefine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

// A thin line along each edge: the window has no frame of its own.
void TFormAreaDefine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
