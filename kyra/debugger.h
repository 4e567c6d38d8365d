// The Kyrandia debugger console.
#ifndef KYRA_DEBUGGER_H
#define KYRA_DEBUGGER_H

#include "gui/debugger.h"

namespace Kyra {

class KyraEngine;

class Debugger : public Common::Debugger<Debugger> {
public:
	explicit Debugger(KyraEngine *vm);
	~Debugger() override;

protected:
	void onConsoleOpen() override;
	void onConsoleClose() override;

private:
	KyraEngine *_vm;
};

} // End of namespace Kyra

#endif
