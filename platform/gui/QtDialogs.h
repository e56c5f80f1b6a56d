#pragma once
#include "platform/gui/Dialogs.h"

namespace Gui {

// The dialogs as Qt shows them: QMessageBox, QFileDialog and QColorDialog, modal over the
// active window; the program's own dialogs run with QDialog::exec.
class QtDialogs : public Dialogs {
public:
    MessageButton message(const MessageRequest& request) override;
    QString openFile(const FileRequest& request) override;
    QString folder(const FileRequest& request) override;
    QString chooseSaveFile(const FileRequest& request) override;
    std::optional<Color> color(const ColorRequest& request) override;
    void runModal(QDialog& dialog) override;
    void beep() override;
};

} // namespace Gui
