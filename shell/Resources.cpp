#include "shell/Resources.h"

#include "platform/gui/PictureFile.h"
#include "platform/gui/PictureImage.h"
#include "platform/pixels/PngCodec.h"
#include "platform/storage/RegularFile.h"
#include "shell/MaskMenuBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <map>
#include <memory>

namespace {

QString g_resourceFolder;
PicturePtr g_splash;

std::span<const std::uint8_t> asBytes(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// The splash picture's file; empty without a resources folder.
QString splashScreenPath()
{
    const QString folder = resourceFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Splash Screen.png"));
}

// The largest icon file read: far more than an icon of WindowIconLargestSide pixels takes.
constexpr std::uint64_t MaxIconFileBytes = 1u << 20;

// The application icon's pictures, one file a side, each read (by the program's own PNG
// decoder) when it is first asked for and kept; shared by an engine's clones.
class IconFiles {
public:
    explicit IconFiles(std::map<int, QString> files) : m_files(std::move(files)) {}

    QList<QSize> sides() const
    {
        QList<QSize> out;
        for (const auto& [side, path] : m_files)
            out.append(QSize(side, side));
        return out;
    }
    bool isEmpty() const { return m_files.empty(); }

    // The smallest side at least as large as wanted, else the largest.
    int bestSide(int wanted) const
    {
        const auto at = m_files.lower_bound(wanted);
        return at != m_files.end() ? at->first : m_files.rbegin()->first;
    }

    // The picture of a side it has; null when its file gives none.
    const QPixmap& pixmap(int side)
    {
        const auto kept = m_read.find(side);
        if (kept != m_read.end())
            return kept->second;
        QPixmap& pixmap = m_read[side];
        const auto bytes = readWholeFile(QFile::encodeName(m_files.at(side)).toStdString(), MaxIconFileBytes);
        if (bytes)
            if (const PicturePtr picture = Png::decode(asBytes(*bytes), WindowIconLargestSide).valueOr(nullptr))
                pixmap = QPixmap::fromImage(Gui::toQImage(*picture));
        return pixmap;
    }

private:
    std::map<int, QString> m_files;
    std::map<int, QPixmap> m_read;
};

// The engine of the application icon: the sizes of its files, each read when first asked for.
class ApplicationIconEngine : public QIconEngine {
public:
    explicit ApplicationIconEngine(std::shared_ptr<IconFiles> files) : m_files(std::move(files)) {}

    QIconEngine* clone() const override { return new ApplicationIconEngine(m_files); }
    QString key() const override { return QStringLiteral("ApplicationIconEngine"); }
    bool isNull() override { return m_files->isEmpty(); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_files->sides(); }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap picture = pixmap(size, mode, state);
        return picture.isNull() ? QSize() : picture.size();
    }

    // The picture of the best side, scaled down when it is larger than size.
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        if (m_files->isEmpty() || size.isEmpty())
            return {};
        const QPixmap& picture = m_files->pixmap(m_files->bestSide(std::max(size.width(), size.height())));
        if (picture.isNull() || (picture.width() <= size.width() && picture.height() <= size.height()))
            return picture;
        return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap picture = pixmap(rect.size(), mode, state);
        if (!picture.isNull())
            painter->drawPixmap(rect.x() + (rect.width() - picture.width()) / 2,
                                rect.y() + (rect.height() - picture.height()) / 2, picture);
    }

private:
    std::shared_ptr<IconFiles> m_files;
};

} // namespace

QString resourceFolder()
{
    if (!g_resourceFolder.isEmpty())
        return QFileInfo(g_resourceFolder).isDir() ? g_resourceFolder : QString();
    const QFileInfo folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/quillary")));
    return folder.isDir() ? folder.canonicalFilePath() : QString();
}

void setResourceFolder(const QString& folder)
{
    g_resourceFolder = folder;
}

PicturePtr SplashScreen()
{
    if (g_splash)
        return g_splash;
    const QString path = splashScreenPath();
    if (path.isEmpty())
        return nullptr;
    g_splash = openPictureFile(path).valueOr(nullptr);
    return g_splash;
}

std::optional<QSize> SplashScreenSize()
{
    if (g_splash)
        return QSize(g_splash->width(), g_splash->height());
    const QString path = splashScreenPath();
    if (path.isEmpty())
        return std::nullopt;
    const auto start = readFileStart(QFile::encodeName(path).toStdString(), 64);
    if (start && Png::hasSignature(asBytes(*start))) {
        const auto size = Png::declaredSize(asBytes(*start));
        if (size && size->width > 0 && size->height > 0 && size->width <= Png::MaxDecodeSide &&
            size->height <= Png::MaxDecodeSide)
            return QSize(static_cast<int>(size->width), static_cast<int>(size->height));
        return std::nullopt;
    }
    // Another kind of picture is decoded to learn its size.
    if (const PicturePtr splash = SplashScreen())
        return QSize(splash->width(), splash->height());
    return std::nullopt;
}

void forgetSplashScreen()
{
    g_splash.reset();
}

QIcon applicationIcon()
{
    // The theme's folders are named by size, "<side>x<side>".
    std::map<int, QString> files;
    const QString folder = resourceFolder();
    if (!folder.isEmpty()) {
        const QDir sizes(QDir(folder).filePath(QStringLiteral("../icons/hicolor")));
        for (const QString& size : sizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QStringList sides = size.split(QLatin1Char('x'));
            bool square = sides.size() == 2 && sides[0] == sides[1];
            const int side = square ? sides[0].toInt(&square) : 0;
            const QString path = sizes.filePath(size + QStringLiteral("/apps/quillary.png"));
            if (square && side > 0 && side <= WindowIconLargestSide && QFileInfo(path).isFile())
                files.emplace(side, path);
        }
    }
    if (files.empty())
        return QIcon::fromTheme(QStringLiteral("quillary"));
    return QIcon(new ApplicationIconEngine(std::make_shared<IconFiles>(std::move(files))));
}

QAction* WindowMenu()
{
    MaskMenuBar* bar = MaskMenuBar::instance();
    return bar ? bar->find(QStringLiteral("WindowMenu")) : nullptr;
}

QAction* FileCloseAll()
{
    MaskMenuBar* bar = MaskMenuBar::instance();
    return bar ? bar->find(QStringLiteral("FileCloseAll")) : nullptr;
}
