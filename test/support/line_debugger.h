// An engine's debugger whose lines are run directly and whose console text is read back.
#ifndef TEST_SUPPORT_LINE_DEBUGGER_H
#define TEST_SUPPORT_LINE_DEBUGGER_H

#include "support/readable_console.h"

#include <string>

namespace TestSupport {

// D is the engine's debugger class; its constructor takes the engine.
template<class D, class Engine>
class LineDebugger : public D {
public:
	explicit LineDebugger(Engine *vm) : D(vm) {
		delete this->_console;
		this->_console = _readable = new ReadableConsole();
	}
	// The output of one line, and whether the console would stay open.
	std::string run(const char *line, bool *keepOpen = nullptr) {
		const int mark = _readable->mark();
		const bool open = this->executeLine(line);
		if (keepOpen)
			*keepOpen = open;
		return _readable->since(mark);
	}
	// Everything the console holds.
	std::string all() { return _readable->since(0); }

private:
	ReadableConsole *_readable;
};

} // End of namespace TestSupport

#endif
