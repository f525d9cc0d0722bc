#pragma once
// The help window of the parameter captions: a fixed-size dialog showing one help picture, sized
// to that picture and centred over the main window. A click on the picture closes it.
#include <QDialog>
#include <QMap>

class QLabel;

class HelpPictureDialog : public QDialog
{
    Q_OBJECT
  public:
    explicit HelpPictureDialog(QWidget *owner);

    // Prepares the window for the picture of a tag (1..8) with the given caption; false for an
    // unknown tag. Call exec() afterwards.
    bool preparePicture(int tag, const QString &caption);
    int currentTag() const { return m_tag; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QLabel *pictureLabel(int tag);
    QMap<int, QLabel *> m_pictures;
    int m_tag = 0;
};
