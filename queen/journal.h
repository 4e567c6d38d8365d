// The in-game journal: save, load and the options.
#ifndef QUEEN_JOURNAL_H
#define QUEEN_JOURNAL_H

namespace Queen {

class QueenEngine;

class Journal {
public:
	explicit Journal(QueenEngine *vm);
	// Runs the journal until it closes.
	void show();

private:
	[[maybe_unused]] QueenEngine *_vm; // used by the journal pages
};

} // End of namespace Queen

#endif
