// Cursors extracted from the HE games' Windows and Macintosh executables.
#ifndef SCUMM_RESOURCE_V7HE_H
#define SCUMM_RESOURCE_V7HE_H

namespace Scumm {

class ScummEngine_v70he;

class ResExtractor {
public:
	explicit ResExtractor(ScummEngine_v70he *scumm);
	virtual ~ResExtractor();

	// Installs the HE cursor with this id.
	void setCursor(int id);

	ScummEngine_v70he *_vm;
};

class Win32ResExtractor : public ResExtractor {
public:
	explicit Win32ResExtractor(ScummEngine_v70he *scumm);
	~Win32ResExtractor() override;
};

class MacResExtractor : public ResExtractor {
public:
	explicit MacResExtractor(ScummEngine_v70he *scumm);
	~MacResExtractor() override;
};

} // End of namespace Scumm

#endif
