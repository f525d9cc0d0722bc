#pragma once
// The formula as a picture for design documents: symbol, the numerator over a 2-pixel bar, the
// denominator's base with its smaller exponent raised beside it, the unit, black on white. It is
// drawn anew from the five texts the formula display holds, so the picture shows what the window
// shows.
#include <QImage>
#include <QString>

struct FormulaPictureTexts {
    QString symbol;    // "q="
    QString numerator; // "2011(1+0.811lgP)"
    QString base;      // "(t+8)"
    QString exponent;  // "0.711" (empty for a free-form formula)
    QString unit;      // "(L/s.ha)"
};

// Where the parts go, in pixels of the picture at scale 1 (the picture itself may carry a device
// pixel ratio; its pixels are then these values times the ratio).
struct FormulaPictureLayout {
    int wTop = 0, wBase = 0, wExp = 0, wDen = 0, W = 0; // numerator, base, exponent, denominator, bar
    int wL = 0, wR = 0;                                 // symbol + " ", " " + unit
    int width = 0, height = 0;
    int barLeft = 0, barRight = 0, barY = 0; // the bar runs from (barLeft, barY) to (barRight, barY)
    int topX = 0, topY = 0;                  // top-left corners of the numerator,
    int baseX = 0, baseY = 0;                //   the base,
    int expX = 0;                            //   the exponent (on the base's top line)
};

// The picture's font: 微软雅黑 where the system has it, else a CJK sans face of the system.
// pointSize is the size in points on a 96 dots-per-inch canvas (20 for the texts, 16 for the
// exponent).
QFont FormulaPictureFont(int pointSize);

FormulaPictureLayout MeasureFormulaPicture(const FormulaPictureTexts &texts);

// Draws the picture. scale 2 gives a picture of twice the pixels for a HiDPI screen (same
// layout, sharper glyphs); the image then carries device pixel ratio 2.
QImage DrawFormulaPicture(const FormulaPictureTexts &texts, int scale = 1);

enum class PictureFileType { None, Bmp, Jpg, Png };

// The type a file name's extension names (".bmp", ".jpg", ".png", in any case); None otherwise.
PictureFileType PictureTypeOfName(const QString &fileName);

// The save dialog's rule: the extension of the selected file type (mask "*.png" gives ".png")
// replaces the extension of the typed name, or is appended to a name without one.
QString ApplyPictureExtension(const QString &fileName, const QString &mask);

// "暴雨强度公式(省-市-公式)" + ".bmp" / ".jpg" / ".png" for tag 1, 2, 3.
QString ProposedPictureName(const QString &province, const QString &city, const QString &formula, int tag);

// Draws the picture and writes it in the type its file name's extension names. A name of any
// other extension writes nothing and succeeds. Writing is atomic: a failure leaves any earlier
// file of that name as it was. Returns false with a message when writing fails.
bool SaveFormulaPicture(const FormulaPictureTexts &texts, const QString &fileName, int scale, QString *error);
