#include "platform/gui/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>

#include <algorithm>

namespace Gui {
namespace {

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Note:
        return QMessageBox::Information;
    case MessageIcon::Caution:
        return QMessageBox::Warning;
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString filterText(const FileRequest& request)
{
    return request.nameFilters.join(QStringLiteral(";;"));
}

// A word wider than width (a long file name) may break anywhere: a zero-width space between
// its characters lets a line end there, which Qt's word wrap never does inside a word.
QString breakableText(const QString& text, const QFontMetrics& metrics, int width)
{
    static const QRegularExpression words(QStringLiteral("\\S+"));
    QString out;
    qsizetype done = 0;
    for (auto match = words.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch word = match.next();
        out += text.mid(done, word.capturedStart() - done);
        done = word.capturedEnd();
        if (metrics.horizontalAdvance(word.captured()) <= width) {
            out += word.captured();
            continue;
        }
        const QString characters = word.captured();
        for (qsizetype i = 0; i < characters.size(); ++i) {
            out += characters[i];
            if (i + 1 < characters.size() && !characters[i].isHighSurrogate())
                out += QChar(0x200B);
        }
    }
    return out + text.mid(done);
}

// Explanations are whole sentences that name a file, at times with its folder's path: the
// column of the texts is made wide enough for lines of about sixty characters, so that they do
// not wrap word by word in the narrow column Qt gives a short text, and for the explanation's
// longest word (a path), up to twice that. A longer word breaks at the column's edge.
void widenTextColumn(QMessageBox& box, const QString& explanation)
{
    constexpr int Characters = 60;
    const auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!text)
        return;
    const QFontMetrics metrics = text->fontMetrics();
    const int line = metrics.averageCharWidth() * Characters;
    int width = line;
    for (const QString& word : explanation.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        width = std::max(width, std::min(metrics.horizontalAdvance(word), 2 * line));
    // Setting the text may lay the box out anew: the column is widened afterwards.
    box.setInformativeText(breakableText(explanation, metrics, width));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int index = grid ? grid->indexOf(text) : -1;
    if (index < 0)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), column);
}

} // namespace

MessageButton QtDialogs::message(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title);
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    box.setIcon(qtIcon(request.icon));
    QPushButton* action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
    if (request.cancelVisible) {
        QAbstractButton* cancel = request.cancelCaption.isEmpty()
                                      ? box.addButton(QMessageBox::Cancel)
                                      : box.addButton(request.cancelCaption, QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    } else {
        box.setEscapeButton(action);
    }
    box.setDefaultButton(action);
    widenTextColumn(box, request.explanation);
    if (request.beep)
        QApplication::beep();
    box.exec();
    return box.clickedButton() == action ? MessageButton::Action : MessageButton::Cancel;
}

QString QtDialogs::openFile(const FileRequest& request)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), request.title, request.directory,
                                        filterText(request));
}

namespace {

// Qt's save dialog, which stays open when the name typed is no file's and says why.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const FileRequest& request, QtDialogs& dialogs)
        : QFileDialog(parent, request.title, request.directory)
        , m_request(request)
        , m_dialogs(dialogs)
    {
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && !QFileInfo(chosen.front()).isDir()) {
            if (const std::optional<MessageRequest> refusal = Dialogs::unusableName(m_request, chosen.front())) {
                m_dialogs.message(*refusal);
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    const FileRequest& m_request;
    QtDialogs& m_dialogs;
};

} // namespace

QString QtDialogs::chooseSaveFile(const FileRequest& request)
{
    SaveDialog dialog(QApplication::activeWindow(), request, *this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    // Qt's own suffix applies only to a name without any dot and its question about replacing
    // a file comes before it: saveFile adds the suffix and then asks.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.defaultName.isEmpty())
        dialog.selectFile(request.defaultName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

QString QtDialogs::folder(const FileRequest& request)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), request.title, request.directory);
}

std::optional<Color> QtDialogs::color(const ColorRequest& request)
{
    const QColor initial(colorRed(request.initial), colorGreen(request.initial), colorBlue(request.initial));
    const QColor chosen = QColorDialog::getColor(initial, QApplication::activeWindow(), request.title);
    if (!chosen.isValid())
        return std::nullopt;
    return rgb(chosen.red(), chosen.green(), chosen.blue());
}

void QtDialogs::runModal(QDialog& dialog)
{
    dialog.exec();
}

void QtDialogs::beep()
{
    QApplication::beep();
}

} // namespace Gui
