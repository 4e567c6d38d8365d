// The two iMUSE song formats that are not MIDI files: Roland "RO" and FM Towns Euphony "SO".
#ifndef SCUMM_IMUSE_PARSERS_H
#define SCUMM_IMUSE_PARSERS_H

#include "sound/midiparser.h"

namespace Scumm {

class MidiParser_RO : public MidiParser {
public:
	MidiParser_RO() : _markerCount(0), _lastMarkerCount(0) {}
	// Fatal when the data does not start with "RO"; size 0 means the data end is not known.
	bool loadMusic(byte *data, uint32 size) override;
	// Half a quarter note per marker passed.
	uint32 getTick() override { return _markerCount * _ppqn / 2; }

protected:
	void parseNextEvent(EventInfo &info) override;

private:
	uint32 _markerCount;
	uint32 _lastMarkerCount;
};

class MidiParser_EUP : public MidiParser {
public:
	MidiParser_EUP();
	// Fatal when the data does not start with "SO"; false when it is too short for its tables.
	bool loadMusic(byte *data, uint32 size) override;
	void resetTracking() override;

protected:
	void parseNextEvent(EventInfo &info) override;

private:
	byte _instruments[6][50];
	const byte *_enable, *_mode, *_volume, *_transpose, *_instrChannel;
	byte _presend;
	uint32 _base;
};

} // End of namespace Scumm

#endif
