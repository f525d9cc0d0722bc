#pragma once
// The applicability-area picture window "暴雨强度公式适用范围": a small borderless window docked at
// the main window's right edge that shows the map of the area a city's formulas apply to. It
// follows the main window when that moves, toggles between its standard size and the picture's
// own size on a double click, and can be dragged away by the picture.
#include <QImage>
#include <QPointer>
#include <QWidget>

// The picture of a city: in each folder (in the order given), for each extension of ".jpg",
// ".png", ".gif", ".bmp" in turn, the province's picture "<province><ext>", then the city's
// "<province>-<city><ext>". Empty when no folder holds one.
QString FindAreaPicture(const QStringList &folders, const QString &province, const QString &city);

class AreaPictureView;

class TFormAreaDefine : public QWidget
{
    Q_OBJECT
  public:
    // mainWindow: the window it docks to and follows.
    explicit TFormAreaDefine(QWidget *mainWindow);

    // Loads the file into the picture, docks and shows the window without taking the focus from
    // the main window. False (nothing changed) when the file does not exist or is no picture.
    bool LoadAreaPicture(const QString &path);
    // The double click: standard size <-> the picture's own size (both scaled by ppi / 96).
    void Image_AreaDefineDblClick();
    // Left edge at the main window's right edge, top at its top.
    void Dock();

    QSize StandardClientSize() const; // 300 x 350 at 96 pixels per inch
    QSize PictureClientSize() const;  // the picture's size at this screen's pixels per inch
    // Pixels per inch of the screen (physical pixels per logical inch); a test may fix it.
    int PixelsPerInch() const;
    void SetPixelsPerInch(int ppi) { m_ppi = ppi; }
    QImage Picture() const { return m_picture; }
    QString PictureFile() const { return m_file; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    friend class AreaPictureView;
    QSize scaled(QSize size) const;
    QPointer<QWidget> m_main;
    AreaPictureView *m_view;
    QImage m_picture;
    QString m_file;
    int m_ppi = 0;
};
