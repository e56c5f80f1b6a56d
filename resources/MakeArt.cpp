// Draws the splash picture and the application icon of Quillary. Run once by hand; the
// pictures it writes are kept in this folder: the splash, the icon at 256 pixels
// (quillary.png) and at the icon theme's other sizes from 16 to 512 pixels, each drawn at its
// own size (icons/<size>x<size>/quillary.png):
//   g++ -std=c++20 -fPIC MakeArt.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-art
//   QT_QPA_PLATFORM=offscreen /tmp/make-art .
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor Ink(0x43, 0x30, 0x7B);

// A rounded tile with a checkerboard ground (the sign of transparency) and a feather over it.
void drawEmblem(QPainter& p, const QRectF& box)
{
    const qreal r = box.width() * 0.18;
    QPainterPath tile;
    tile.addRoundedRect(box, r, r);
    p.save();
    p.setClipPath(tile);
    const int cells = 8;
    const qreal cell = box.width() / cells;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            p.fillRect(QRectF(box.left() + x * cell, box.top() + y * cell, cell + 0.5, cell + 0.5),
                       ((x + y) % 2) ? QColor(0xE4, 0xDE, 0xF2) : QColor(0xFF, 0xFF, 0xFF));
        }
    QRadialGradient glow(box.center(), box.width() * 0.7);
    glow.setColorAt(0, QColor(0xAF, 0x59, 0xE4, 90));
    glow.setColorAt(1, QColor(0xAF, 0x59, 0xE4, 0));
    p.fillRect(box, glow);
    p.restore();
    p.setPen(QPen(Ink, box.width() * 0.025));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);

    // The feather: a curved vane along a quill from bottom left to top right.
    const auto at = [&](qreal fx, qreal fy) {
        return QPointF(box.left() + fx * box.width(), box.top() + fy * box.height());
    };
    QPainterPath vane;
    vane.moveTo(at(0.24, 0.80));
    vane.cubicTo(at(0.22, 0.50), at(0.45, 0.22), at(0.82, 0.14));
    vane.cubicTo(at(0.80, 0.40), at(0.58, 0.70), at(0.24, 0.80));
    QLinearGradient fill(at(0.2, 0.8), at(0.85, 0.15));
    fill.setColorAt(0, QColor(0x5B, 0x3F, 0xA8));
    fill.setColorAt(1, QColor(0xAF, 0x59, 0xE4));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(vane);
    // Barbs.
    p.setPen(QPen(QColor(255, 255, 255, 150), box.width() * 0.012, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i < 7; ++i) {
        const qreal t = i / 7.0;
        const QPointF base = at(0.24 + t * 0.55, 0.80 - t * 0.64);
        p.drawLine(base, base + QPointF(box.width() * 0.10, box.height() * 0.05));
    }
    // The quill.
    p.setPen(QPen(Ink, box.width() * 0.03, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(0.16, 0.88), at(0.78, 0.20));
}

QImage splash()
{
    QImage image(602, 344, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 602, 344);
    ground.setColorAt(0, QColor(0xF6, 0xF2, 0xFF));
    ground.setColorAt(1, QColor(0xE2, 0xD8, 0xF6));
    p.fillRect(image.rect(), ground);
    // A band behind the emblem.
    QPainterPath band;
    band.moveTo(0, 0);
    band.lineTo(360, 0);
    band.cubicTo(300, 120, 330, 220, 250, 344);
    band.lineTo(0, 344);
    band.closeSubpath();
    QLinearGradient bandFill(0, 0, 360, 344);
    bandFill.setColorAt(0, QColor(0xD9, 0xC8, 0xF5));
    bandFill.setColorAt(1, QColor(0xC4, 0xAE, 0xEE));
    p.fillPath(band, bandFill);
    drawEmblem(p, QRectF(48, 52, 190, 190));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Ink);
    p.drawText(QRectF(300, 52, 290, 70), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Quillary"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(15);
    p.setFont(subtitle);
    p.drawText(QRectF(300, 112, 290, 24), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("icons with transparency masks"));
    return image;
}

QImage icon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal margin = side * 0.06;
    drawEmblem(p, QRectF(margin, margin, side - 2 * margin, side - 2 * margin));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = splash().save(folder + QStringLiteral("/Splash Screen.png"));
    ok = icon(256).save(folder + QStringLiteral("/quillary.png")) && ok;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 512}) {
        const QString sized = QStringLiteral("%1/icons/%2x%2").arg(folder).arg(side);
        ok = QDir().mkpath(sized) && icon(side).save(sized + QStringLiteral("/quillary.png")) && ok;
    }
    return ok ? 0 : 1;
}
