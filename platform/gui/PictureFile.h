#pragma once
#include "platform/base/Result.h"
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"
#include "platform/process/ProgramName.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QMimeData;

// The clipboard and drag format in which a copy of an icon carries the icon's own picture,
// PNG-encoded and opaque, beside the picture with transparency that other programs read.
// Paste and drops take it first, so that a copied icon comes back exactly as it was.
inline constexpr char PictureMimeType[] = "application/x-" PROGRAM_FILE_NAME "-picture";

// Why a picture could not be read.
enum class PictureFileFailure {
    None,       // it was read
    File,       // the file cannot be read (missing, no regular file, unreadable, too large) or is empty
    NotPicture, // it holds no picture of a format the program knows
    Picture,    // a picture that is damaged, larger than the program takes, or of a kind it cannot read
};

// Why a picture could not be read: the kind of failure, and one sentence for the user that
// names the subject.
struct PictureNotRead {
    PictureFileFailure failure;
    QString reason;
};

// The one reader of pictures from outside the program, for the bytes of a file and of dragged
// or copied data alike. The program's own detection names the format from the first bytes
// (PictureKinds::kindOf), whatever a file's name or the data's type says; bytes of no kind it
// knows are no picture, and a kind it cannot open is named. PNG goes through the program's own
// bounded decoder, JPEG through libjpeg (Jpeg::decode), BMP and the bitmaps of ICO and cursor
// files through the program's own (Bmp), and any other format through Qt's image readers, told
// that format alone and only once its header has been checked against its data
// (PictureCheck::check): a picture larger than maxSide a side, or a file cut short or whose data
// cannot fill the size it declares, is refused before a reader makes it. An ICO or cursor file
// gives its best image (IconDirectory::bestImage). A picture's own transparency becomes its mask
// or is flattened over white, as asked.
//
// subject names the source in the reasons: a file by its quoted name ("“x.png”"), data as
// "The picture". When it reads no picture, it fails saying why. maxSide, the largest side taken,
// is Png::MaxDecodeSide but where a smaller picture will do.
Result<PicturePtr, PictureNotRead> readPicture(QByteArrayView bytes, const QString& subject, Transparency transparency,
                                               std::int32_t maxSide = Png::MaxDecodeSide);

// Reads a picture file as readPicture reads its bytes. Only a regular file is read, and what the
// path names is checked before anything can block, so a named pipe is refused at once. A BMP
// file is read from the file a band of rows at a time, and a file of a format that Qt's readers
// decode by them from the file itself, after its start and size are checked, or, when its check
// must read the whole file (run lengths, GIF codes), from memory; so a large picture stored as it
// is costs its picture and no copy of its file.
Result<PicturePtr, PictureNotRead> openPictureFile(const QString& path, Transparency transparency = Transparency::Mask);

// Whether dragged or copied data carries a picture: the program's own copy of an icon, or
// data of an image type that Qt reads.
bool hasPicture(const QMimeData* data);

// The picture that dragged or copied data carries, read through readPicture: the program's
// own copy of an icon first (PictureMimeType, which holds only the program's own PNG), then
// PNG data, then data of another image type Qt reads, then an image held as it is (data made
// in this program). Fails when it carries none (failure NotPicture; the reason says when the
// types offered held nothing) or it cannot be read, saying why as readPicture does. Data of a
// picture type that is no picture of any kind is a damaged picture.
Result<PicturePtr, PictureNotRead> pictureFromData(const QMimeData* data,
                                                   Transparency transparency = Transparency::Mask);

// Puts a copy of an icon into data: its export picture (with its transparency) as the image
// that other programs read, and its own picture, opaque, in the program's format.
void setIconPictureData(QMimeData& data, const Picture& exportPicture, const Picture& picture);

// True when the file's first bytes are of a picture format the program reads (only its start is
// read; as openPictureFile, only of a regular file and without blocking). Nothing decodes it.
bool isPictureFile(const QString& path);
