// A dialog that lets the user pick one entry of a list.
#ifndef GUI_CHOOSER_H
#define GUI_CHOOSER_H

#include "common/str.h"
#include "gui/dialog.h"

namespace GUI {

class ButtonWidget;
class ListWidget;

enum : uint32 {
	kChooseCmd = fourCC("Chos")
};

// A title, a list without numbers, "Cancel" and a choose button. runModal() gives the
// chosen index, -1 after Cancel or Escape.
class ChooserDialog : public Dialog {
public:
	// height is for a 200-line screen; it is scaled to the overlay.
	ChooserDialog(const Common::String &title, const Common::String &buttonLabel, int height);

	// Nothing selected afterwards; the choose button is disabled until something is.
	void setList(const Common::StringList &list);

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

protected:
	ListWidget *_list;
	ButtonWidget *_chooseButton;
};

} // End of namespace GUI

#endif
