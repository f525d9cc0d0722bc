#pragma once
// The formula shown as a fraction: symbol on the left ("q="), numerator over a bar, the
// denominator's base with its exponent raised and smaller below, the unit on the right. The
// denominator (base and exponent together) is centred under the numerator. For states without a
// formula (table lookup, no applicable formula) the parts are hidden and a plain text is shown.
#include <QFrame>

class QLabel;

struct FractionTexts {
    QString symbol;    // "q=" or "i="
    QString numerator; // e.g. "2011(1+0.811lgP)"
    QString base;      // e.g. "(t+8)"
    QString exponent;  // e.g. "0.711"
    QString unit;      // e.g. "(L/s.ha)"
};

class FormulaFractionWidget : public QFrame
{
    Q_OBJECT
  public:
    explicit FormulaFractionWidget(QWidget *parent = nullptr);

    // Shows the fraction parts with these texts and centres the denominator.
    void setFraction(const FractionTexts &texts);
    // Hides the fraction parts and shows one line of text instead.
    void setPlainText(const QString &text);
    // Makes the fraction parts visible again and clears the plain text.
    void showFractionParts();

    FractionTexts texts() const { return m_texts; }
    QString plainText() const { return m_plain; }

    // The width the texts need in the fonts in use.
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

  private:
    void layoutParts();
    void centreDenominator();
    int sideWidth(const QLabel *side) const; // a side label's width and its 2-pixel gap

    FractionTexts m_texts;
    QString m_plain;
    QLabel *m_left;
    QFrame *m_mid;
    QLabel *m_top;
    QFrame *m_bar;
    QFrame *m_bottom;
    QLabel *m_base;
    QLabel *m_exponent;
    QLabel *m_right;
};
