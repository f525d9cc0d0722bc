#pragma once
// The help pictures of the parameter captions (tags 1 to 8): reference figures from the
// drainage standards, drawn at run time at the size each picture has in the help window.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

struct HelpBlock {
    enum Kind { Heading, Paragraph, Bullet, Table };
    Kind kind = Paragraph;
    QString text;             // Heading, Paragraph, Bullet
    QList<QStringList> rows;  // Table: first row is the header
    QList<int> columnWeights; // Table: relative column widths
};

struct HelpPage {
    int tag = 0;
    QSize size; // logical pixels
    QList<HelpBlock> blocks;
};

// The eight pages, tag 1 to 8.
const QList<HelpPage> &HelpPages();
const HelpPage *HelpPageForTag(int tag);

struct HelpRender {
    QImage image;       // size × devicePixelRatio physical pixels
    int fontPixels = 0; // body font size chosen (the largest that fits, 13 down to 11)
    bool fits = false;  // whole content inside the picture at that size
};

HelpRender RenderHelpPicture(const HelpPage &page, qreal devicePixelRatio = 1.0);
