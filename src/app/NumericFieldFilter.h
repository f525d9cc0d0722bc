#pragma once
// Key filter of the input fields: only digits, "." and backspace are typed; every other character
// (letters, minus, comma, and the control characters of copy, cut, paste and select-all) is
// discarded. Navigation keys pass. A key release reports keyReleased (the window recalculates);
// a mouse press reports mousePressed (the window hides the input balloon).
#include <QObject>

class QLineEdit;

class NumericFieldFilter : public QObject
{
    Q_OBJECT
  public:
    explicit NumericFieldFilter(QObject *parent = nullptr);
    void attach(QLineEdit *edit);

    // Whether a typed character passes the filter.
    static bool acceptsCharacter(QChar c);

  Q_SIGNALS:
    void keyReleased(QLineEdit *edit);
    void mousePressed(QLineEdit *edit);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
