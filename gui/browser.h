// The folder and file chooser.
#ifndef GUI_BROWSER_H
#define GUI_BROWSER_H

#include "common/fs.h"
#include "gui/dialog.h"

namespace GUI {

class ListWidget;
class StaticTextWidget;

enum : uint32 {
	kGoUpCmd = fourCC("GoUp")
};

// Walks the file system one folder at a time. In folder mode the user chooses a folder
// (the one shown when nothing is selected), in file mode a file. runModal() gives 1
// when something was chosen, 0 after Cancel, -1 after Escape. The folder shown last is
// shown again at the next run.
class BrowserDialog : public Dialog {
public:
	BrowserDialog(const char *title, bool dirBrowser);

	void open() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;

	// The chosen folder or file; valid after runModal() gave 1. (Hides the dialog's
	// result, which runModal() returns.)
	const FilesystemNode &getResult() const { return _choice; }
	const FilesystemNode &currentNode() const { return _node; }
	const FSList &nodeContent() const { return _nodeContent; }

protected:
	ListWidget *_fileList;
	StaticTextWidget *_currentPath;
	FilesystemNode _node;
	FSList _nodeContent;
	FilesystemNode _choice;
	bool _isDirBrowser;

	void updateListing();
	void choose(const FilesystemNode &node);
};

} // End of namespace GUI

#endif
