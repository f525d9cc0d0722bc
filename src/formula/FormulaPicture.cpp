#include "formula/FormulaPicture.h"

#include "common/Error.h"
#include "common/SaveFile.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <QStringList>

namespace
{
constexpr int kTextPoints = 20;
constexpr int kExponentPoints = 16;
} // namespace

QFont FormulaPictureFont(int pointSize)
{
    QFont f;
    f.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")});
    f.setStyleHint(QFont::SansSerif);
    // Points on a 96 dots-per-inch canvas, rounded as the system rounds a font height.
    f.setPixelSize((pointSize * 96 + 36) / 72);
    return f;
}

FormulaPictureLayout MeasureFormulaPicture(const FormulaPictureTexts &texts)
{
    const QFontMetrics big(FormulaPictureFont(kTextPoints));
    const QFontMetrics small(FormulaPictureFont(kExponentPoints));
    FormulaPictureLayout l;
    l.wTop = big.horizontalAdvance(texts.numerator);
    l.wBase = big.horizontalAdvance(texts.base);
    l.wExp = small.horizontalAdvance(texts.exponent);
    l.wDen = l.wBase + l.wExp;
    l.W = l.wTop > l.wDen ? l.wTop : l.wDen;
    l.wL = big.horizontalAdvance(texts.symbol + QLatin1Char(' '));
    l.wR = big.horizontalAdvance(QLatin1Char(' ') + texts.unit);
    const int h = big.height();
    // The 8 is a margin of 4 on each side: wL 40, W 200 and wR 90 give width 338, a bar from 44 to
    // 244 and the unit from 244 to 334.
    l.width = l.wL + l.W + l.wR + 8;
    l.height = h + h + 8;
    l.barLeft = l.wL + 4;
    l.barRight = l.wL + 4 + l.W;
    l.barY = l.height / 2;
    l.topX = l.wL + 4 + (l.W - l.wTop) / 2;
    // With h = 36 the height is 80 and barY 40: the numerator starts at 2 and ends above the bar
    // rows 39 and 40, and the base starts at 40.
    l.topY = (l.height / 2 - h) / 2;
    l.baseX = l.wL + 4 + (l.W - l.wDen) / 2;
    l.baseY = (l.height / 2 + h) / 2 + 2;
    // Base and exponent are centred as one piece of width wDen, so the exponent follows straight
    // on.
    l.expX = l.baseX + l.wBase;
    return l;
}

QImage DrawFormulaPicture(const FormulaPictureTexts &texts, int scale)
{
    scale = qMax(1, scale);
    const FormulaPictureLayout l = MeasureFormulaPicture(texts);
    QImage image(l.width * scale, l.height * scale, QImage::Format_RGB32);
    // Set before the painter starts, so that drawing keeps to layout coordinates: at scale 2 a
    // width of 338 is 676 real pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);

    QPainter p(&image);
    p.setPen(Qt::black);
    const QFont bigFont = FormulaPictureFont(kTextPoints);
    const QFont smallFont = FormulaPictureFont(kExponentPoints);
    const QFontMetrics big(bigFont);
    const QFontMetrics small(smallFont);
    const int h = big.height();
    // Texts are placed by their top-left corner, as the layout gives them.
    auto drawAt = [&p](const QFontMetrics &fm, int x, int top, const QString &text) {
        // drawText() wants the baseline, which lies fm.ascent() below the top; fm must belong to
        // the font currently set.
        p.drawText(QPoint(x, top + fm.ascent()), text);
    };
    p.setFont(bigFont);
    drawAt(big, 4, (l.height - h) / 2, texts.symbol + QLatin1Char(' '));
    drawAt(big, l.topX, l.topY, texts.numerator);
    drawAt(big, l.baseX, l.baseY, texts.base);
    drawAt(big, l.wL + 4 + l.W, (l.height - h) / 2, QLatin1Char(' ') + texts.unit);
    p.setFont(smallFont);
    drawAt(small, l.expX, l.baseY, texts.exponent);

    // A 2-pixel bar covering exactly W pixels from x = wL + 4, on the rows just above and at H/2.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(l.barLeft, l.barY - 1, l.W, 2), Qt::black);
    p.end();
    return image;
}

PictureFileType PictureTypeOfName(const QString &fileName)
{
    // Only the text after the last dot counts, and "jpeg" is not among the recognised ones.
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    if (!QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        return PictureFileType::None;
    if (suffix == QLatin1String("BMP"))
        return PictureFileType::Bmp;
    if (suffix == QLatin1String("JPG"))
        return PictureFileType::Jpg;
    if (suffix == QLatin1String("PNG"))
        return PictureFileType::Png;
    return PictureFileType::None;
}

QString ApplyPictureExtension(const QString &fileName, const QString &mask)
{
    const QString ext = mask.mid(1); // "*.png" -> ".png"
    const qsizetype slash =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    // A dot inside a folder name is no extension: with "*.png", "a.b/pic" becomes "a.b/pic.png",
    // while "v1.2" becomes "v1.png".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return fileName.left(dot) + ext;
    return fileName + ext;
}

QString ProposedPictureName(const QString &province, const QString &city, const QString &formula, int tag)
{
    static const char *const kExt[] = {".bmp", ".jpg", ".png"};
    // The three-argument arg() fills all places in one pass, so a "%1" inside a name is not
    // substituted again.
    const QString name = QStringLiteral("暴雨强度公式(%1-%2-%3)").arg(province, city, formula);
    return tag >= 1 && tag <= 3 ? name + QLatin1String(kExt[tag - 1]) : name;
}

bool SaveFormulaPicture(const FormulaPictureTexts &texts, const QString &fileName, int scale, QString *error)
{
    const PictureFileType type = PictureTypeOfName(fileName);
    if (type == PictureFileType::None)
        return true;
    QImage image = DrawFormulaPicture(texts, scale);
    const char *format = "BMP";
    if (type == PictureFileType::Bmp) {
        image = image.convertToFormat(QImage::Format_RGB888); // a 24-bit bitmap
    } else if (type == PictureFileType::Jpg) {
        format = "JPEG";
    } else {
        format = "PNG";
    }
    try {
        SaveTarget file(fileName, QStringLiteral("无法写入文件%1：%2"));
        QImageWriter writer(&file.device(), format);
        if (!writer.write(image))
            file.fail(writer.errorString());
        file.commit();
    } catch (const RlError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}
