// The game logic modules of the later HE games.
#ifndef SCUMM_LOGIC_HE_H
#define SCUMM_LOGIC_HE_H

namespace Scumm {

class ScummEngine_v90he;

class LogicHE {
public:
	explicit LogicHE(ScummEngine_v90he *vm);
	virtual ~LogicHE();

	// The module's version, stored into VAR_U32_VERSION.
	virtual int versionID();

	ScummEngine_v90he *_vm;
};

class LogicHEfunshop : public LogicHE {
public:
	explicit LogicHEfunshop(ScummEngine_v90he *vm);
};

class LogicHErace : public LogicHE {
public:
	explicit LogicHErace(ScummEngine_v90he *vm);
};

class LogicHEfootball : public LogicHE {
public:
	explicit LogicHEfootball(ScummEngine_v90he *vm);
};

} // End of namespace Scumm

#endif
