// SCUMM test data: the sound resources of the PC speaker, the PCjr, the NES and the Amiga, laid
// out byte for byte, with the commands of their channel scripts and streams.
#ifndef TEST_SUPPORT_SCUMM_CHIP_SOUNDS_H
#define TEST_SUPPORT_SCUMM_CHIP_SOUNDS_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

std::string lew(unsigned value); // little-endian 16-bit
std::string bew(unsigned value); // big-endian 16-bit
// Little-endian 16-bit words one after the other.
std::string words(const std::vector<unsigned> &values);

// ---- versions 1 to 4, PC speaker and PCjr ----

// A channel-script sound: headerLen bytes (4 in old-bundle games, else 6), priority,
// restartable, four speaker channel offsets, four PCjr channel offsets, then the scripts.
// Scripts start at v2ScriptBase(headerLen) and follow each other in the order given; an
// empty script leaves its offset 0. Scripts that jump name offsets from the resource start.
struct V2Scripts {
	std::string speaker[4];
	std::string pcjr[4];
};
int v2ScriptBase(int headerLen);
std::string v2Sound(int headerLen, int priority, bool restartable, const V2Scripts &scripts);
// Where the script of a speaker (pcjr false) or PCjr channel lands in v2Sound's layout.
int v2ScriptOffset(int headerLen, const V2Scripts &scripts, bool pcjr, int channel);

// Script commands.
// A short note on channel dest: length index 0..31 into the note lengths, note 0..126
// (127 a rest), last ends the group.
std::string v2Note(int dest, int lengthIndex, int note, bool last = true);
// A note in the same group after a v2Note: its opcode byte then the note.
std::string v2NextNote(int dest, int lengthIndex, int note, bool last = true);
// A note of ticks 0..2047 on channel dest (always the last of its group).
std::string v2LongNote(int dest, int ticks, int note);
std::string v2LongRest(int ticks);
std::string v2Hull(int operand);     // F8
std::string v2Freqmod(int operand);  // F9
std::string v2Clear();               // FA
std::string v2Return();              // FB
std::string v2Call(int offset);      // FC
std::string v2Select(int value);     // FD: channel value / 52
std::string v2Loop(int param, int distance); // FE
std::string v2Set(int param, int value);     // FF

// Version 1 Maniac Mansion: a header {size, 2 bytes, PCjr offset, speaker offset}, then for
// each device its priority byte (bit 7 restartable), its padding (3 bytes speaker, 1 PCjr)
// and its chunk stream. An empty stream leaves its offset 0.
std::string v1Sound(int priority, bool restartable, const std::string &speakerStream, const std::string &pcjrStream);
// The offset of each device's priority byte in v1Sound's layout.
int v1DeviceOffset(const std::string &speakerStream, bool pcjr);

// ---- NES ----

// An effect: 2 bytes the player skips, slot type (0, 1 or 4), priority, then the stream.
std::string nesEffect(int type, int priority, const std::string &stream);
// Music: 2 skipped bytes, type 2, priority, note count, each note's instrument, each note's
// pitch, then the stream (note numbers, releases, delays).
std::string nesMusic(int priority, const std::vector<int> &instruments, const std::vector<int> &pitches,
                     const std::string &stream);
// Effect stream commands: four APU register bytes of a channel (0 pulse 1, 1 pulse 2, 2
// triangle, 3 noise); a delay of frames; the loop and end bytes.
std::string nesRegs(int channel, int r0, int r1, int r2, int r3);
std::string nesWait(int frames);
std::string nesLoop();
std::string nesEnd();
// Music stream bytes for a song of noteCount notes.
std::string nesPlay(int note);
std::string nesRelease(int noteCount, int instrument);
std::string nesDelay(int noteCount, int frames);

} // End of namespace ScummTestData

#endif
