#pragma once
// Hints follow the pointer: while a tooltip is shown, the widget under the pointer is asked for
// its tooltip again every 100 ms, so that a list's tooltip moves from item to item.
#include <QObject>
#include <QTimer>

class HintRefresher : public QObject
{
    Q_OBJECT
  public:
    explicit HintRefresher(QObject *parent = nullptr);
    // A tooltip with this text (the input balloon) is left alone.
    void setBalloonText(const QString &text) { m_balloon = text; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void look();
    QTimer m_timer;
    QString m_balloon;
    bool m_looking = false;
};
