// One music channel played on the emulated OPL2 chip, with the instrument, frequency and
// level tables the AdLib music file carries.
#ifndef SKY_ADLIBCHANNEL_H
#define SKY_ADLIBCHANNEL_H

#include "sky/channelbase.h"

struct FmOplChip;

namespace Sky {

class AdlibChannel : public ChannelBase {
public:
	AdlibChannel(FmOplChip *opl, const MusicData &data, uint16 startOfData);
	void noteOff() override;
	void applyVolume(uint16 volume) override { _channelVolume = (uint16)(3 * volume); }

	// The OPL frequency word of a note (block in bits 10-12), for the tests.
	uint16 noteFrequency(uint8 note) const;

private:
	enum { kNoInstrument = 0xFFFFFFFF };

	byte instrumentByte(uint32 index) const;
	void setRegister(uint8 reg, uint8 value);
	void setupInstrument();
	void playNote(uint8 note);
	void setupChannelVolume(uint8 volume);
	uint8 levelOf(uint32 level) const { return _data.u8(_levelTable + level); }
	void runEvent(byte event, uint8 &tempo) override;

	FmOplChip *_opl;
	uint16 _channelVolume;
	uint8 _oplChannel;
	uint8 _lastNote;
	uint8 _keyReg;
	uint8 _opOffset1, _opOffset2;
	uint32 _instrument; // file offset of the current instrument record
	uint8 _instrumentNumber;
	uint8 _volume;
	uint8 _instrumentByNote;
	uint8 _pitchScale;
	uint8 _pitchOffset;
	uint16 _frequency;

	uint32 _instrumentTable; // the note-to-instrument table; records follow it
	uint32 _frequencyTable;
	uint32 _operatorTable;
	uint32 _levelTable;
	uint32 _registerCache;
};

} // End of namespace Sky

#endif
