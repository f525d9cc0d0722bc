#pragma once
// Key filter of the input fields: only digits, "." and backspace are typed; every other character
// (letters, minus, the commas "," and "，", and the control characters of copy, cut and select-all)
// is discarded, so "1,500" types as 1500. The full stops of a Chinese input method ("。", "．")
// become "." and full-width digits become ASCII digits. Paste (Ctrl+V or the field's menu) takes
// the clipboard's text through the same rules; commas grouping thousands ("12,345.6") are dropped,
// and a text with any other comma ("1,5") or that is no number is refused (pasteRefused).
// Navigation keys pass. A key release or an accepted paste reports keyReleased (the window
// recalculates); a mouse press reports mousePressed (the window hides the input balloon).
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
    // The character a typed one stands for ("。" → ".", "３" → "3"), or the character itself.
    static QChar normalised(QChar c);
    // A pasted text as the field takes it (trimmed, normalised, thousands commas dropped), or a
    // null string when it is not made of digits and points only.
    static QString normalisedPaste(const QString &text);
    // Pastes the clipboard's text into the field through the rules above.
    void paste(QLineEdit *edit);

  Q_SIGNALS:
    void keyReleased(QLineEdit *edit);
    void mousePressed(QLineEdit *edit);
    void pasteRefused(QLineEdit *edit);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool m_pasteKeyHandled = false;
};
