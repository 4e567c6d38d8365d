// The MT-32's eight melodic parts and its rhythm part: notes, timbre caches, controllers.
#ifndef MT32EMU_PART_H
#define MT32EMU_PART_H

#include "common/types.h"
#include "sound/softsynth/mt32/structures.h"

namespace MT32Emu {

// Declares one polyphonic part and a rhythm variant that shares its interface. The note,
// controller and timbre calls that differ between the two are virtual, and RhythmPart overrides
// them all, while noteOff, volume, expression, hold pedal and the stop calls have a single version
// in Part. The protected helpers take the timbre cache as an argument, so that they are not tied
// to the one cache set stored in Part.
class Synthesizer;

class Part {
public:
	// partNum 0-7 for the melodic parts, 8 for the rhythm part.
	Part(Synthesizer *synth, int partNum);
	// Virtual so that deleting a RhythmPart through a Part pointer runs the derived destructor as
	// well.
	virtual ~Part();

	virtual void noteOn(unsigned int key, int vel);
	virtual void setPan(unsigned int midiPan);
	virtual void setBend(unsigned int midiBend);             // 0-16383, 0x2000 centre
	virtual void setModulation(unsigned int midiModulation);
	virtual void setProgram(unsigned int patchNum);
	virtual void refresh();
	virtual void refreshTimbre(unsigned int absTimbreNum);
	virtual void setTimbre(const uint8 *timbre);             // 246 bytes
	virtual unsigned int getAbsTimbreNum() const;

	// key 255 makes the oldest sounding note decay.
	void noteOff(unsigned int key);
	void setVolume(unsigned int midiVolume);
	void setExpression(unsigned int midiExpression);
	void setHoldPedal(bool pressed);
	void allNotesOff();
	void stopAll();

	const char *getName() const { return _name; }
	const char *getCurrentInstr() const { return _currentInstr; }
	int getPartNum() const { return _partNum; }

	// Inspection.
	const Poly &poly(int i) const { return _polyTable[i & 31]; }
	int32 volumeFactor() const { return _volume; }
	// Points into the part itself, so it shows later changes and must not outlive the part.
	const uint16 *panLevels() const { return _volumesetting; }
	float bend() const { return _bend; }
	bool holdPedal() const { return _holdpedal; }

protected:
	void playPoly(PatchCache cache[4], unsigned int key, int freqNum, int vel);
	void cacheTimbre(PatchCache cache[4], const uint8 *timbre);
	void backupCacheToPartials(PatchCache cache[4]);
	void startDecayPoly(Poly *poly);
	void recalcVolume();

	Synthesizer *_synth;
	int _partNum;
	char _name[20];               // "Part 1" to "Part 8", or "Rhythm"
	uint8 *_patchTemp;
	uint8 *_timbreTemp;
	bool _holdpedal;
	uint16 _volumesetting[2];     // left, right; 0x7FFF full
	PatchCache _patchCache[4];
	float _bend;                  // -1.0 to 1.0
	Poly _polyTable[kPolyCount];
	// The extra byte leaves room for the terminating zero after a name of full length.
	char _currentInstr[kTimbreNameSize + 1];
	unsigned int _expression;     // 0-127
	int32 _volume;                // from the volume table
};

class RhythmPart : public Part {
public:
	explicit RhythmPart(Synthesizer *synth);

	void noteOn(unsigned int key, int vel) override;
	void setPan(unsigned int midiPan) override;
	void setBend(unsigned int midiBend) override;
	void setModulation(unsigned int midiModulation) override;
	void setProgram(unsigned int patchNum) override;
	void refresh() override;
	void refreshTimbre(unsigned int absTimbreNum) override;
	void setTimbre(const uint8 *timbre) override;
	unsigned int getAbsTimbreNum() const override;

	// Drum numbers past the table wrap round: kRhythmKeyCount gives entry 0 again.
	const uint16 *drumPanLevels(int drum) const { return _drumPan[drum % kRhythmKeyCount]; }

private:
	uint8 *_rhythmTemp;
	// One set of four partial caches for each drum key, where a melodic part needs a single set.
	PatchCache _drumCache[kRhythmKeyCount][4];
	uint16 _drumPan[kRhythmKeyCount][2];
};

} // End of namespace MT32Emu

#endif
