// Software model of the YM3812 (OPL2) FM synthesis chip behind a plain function interface.
#ifndef SOUND_FMOPL_H
#define SOUND_FMOPL_H

#include "common/types.h"

// Timer callback: param + timer index (0 or 1), interval in seconds (0 = stop).
typedef void (*OplTimerHandler)(int param, double interval);
// IRQ line callback: param, line state 0 or 1.
typedef void (*OplIrqHandler)(int param, int irq);
// Called before every register write through the data port: param, 0.
typedef void (*OplUpdateHandler)(int param, int minInterval);

enum {
	kOplTypeWaveSelect = 0x01,  // waveform selection through register 1 bit 5
	kOplClock = 3579545         // Hz
};

struct FmOplChannel;

struct FmOplOperator {
	int totalLevel;            // envelope steps
	int attenuation;           // totalLevel + (kslBase >> kslShift)
	byte ksrShift;             // 0 with key-scale rate, else 2
	const int *attackRow;      // 16 entries readable from here (rate index base)
	const int *decayRow;
	const int *releaseRow;
	int sustainLevel;          // envelope counter value
	byte kslShift;             // 31 = none, 2, 1, 0
	byte rateKey;              // keyCode >> ksrShift
	uint32 multiplier;         // twice the chip's multiple
	uint32 phase;
	uint32 phaseIncrement;
	byte sustainHold;
	byte envPhase;             // 2 attack, 1 decay, 3 held sustain, 0 release or off
	int envCounter;
	int envEnd;
	int envStep;
	int attackStep, decayStep, releaseStep;
	byte amOn;
	byte vibratoOn;
	const int16 *waveform;     // 2048 indexes into the level table
};

struct FmOplChannel {
	FmOplOperator op[2];       // modulator, carrier
	byte connection;           // 0 = FM, 1 = additive
	byte feedbackShift;        // 0 = none, else 8 down to 2
	int modulatorOut[2];       // last two modulator outputs
	uint32 blockFnum;          // block << 10 | fnum
	byte keyCode;              // blockFnum >> 9
	uint32 fnumIncrement;      // phase step of the F-number at this block
	uint32 kslBase;
	byte keyOn;
};

struct FmOplChip {
	byte type;
	int clock, rate;
	double freqBase;           // clock / rate / 72
	double timerBase;          // seconds per timer count
	byte address;
	byte status, statusMask;
	int timerPeriods[2];
	byte timerRunning[2];
	FmOplChannel channels[9];
	int channelCount;
	byte rhythm;               // bits 0-5 of register 0xBD
	int attackRates[76];       // envelope counter increments per sample by rate index
	int decayRates[76];
	uint32 fnumIncrements[1024];
	const int *amTable;        // 512 entries: the selected AM depth
	const int *vibTable;       // 512 entries: the selected vibrato depth (256 = none)
	uint32 amCounter, amIncrement;
	uint32 vibCounter, vibIncrement;
	byte waveSelect;
	uint32 noise;              // noise shift register of the rhythm section
	OplTimerHandler timerHandler;
	int timerParam;
	OplIrqHandler irqHandler;
	int irqParam;
	OplUpdateHandler updateHandler;
	int updateParam;
};

// A waveform-select chip at 3579545 Hz rendering at the given output rate; null when out of memory.
FmOplChip *createFmOplChip(int rate);
// A chip of the given type and clock (Hz) for the output rate (Hz); null when out of memory.
FmOplChip *oplCreate(int type, int clock, int rate);
// Frees the chip (null is ignored); the shared tables go with the last chip.
void oplDestroy(FmOplChip *chip);
// Clears the status and writes 0 to every register.
void oplResetChip(FmOplChip *chip);
// Applies one register write (register 0-255, value 0-255).
void oplWriteRegister(FmOplChip *chip, int reg, int value);
// Even port: latch the address; odd port: write the latched register. Returns the IRQ bit.
int oplWrite(FmOplChip *chip, int port, int value);
// Even port: the status; odd port: 0.
byte oplRead(FmOplChip *chip, int port);
// Timer 0 or 1 expired: sets its status bit, re-arms it through the timer handler. Returns the IRQ bit.
int oplTimerOver(FmOplChip *chip, int timer);
void oplSetTimerHandler(FmOplChip *chip, OplTimerHandler handler, int param);
void oplSetIrqHandler(FmOplChip *chip, OplIrqHandler handler, int param);
void oplSetUpdateHandler(FmOplChip *chip, OplUpdateHandler handler, int param);
// Writes count mono signed 16-bit samples over the buffer.
void oplGenerateSamples(FmOplChip *chip, int16 *buffer, int count);

#endif
