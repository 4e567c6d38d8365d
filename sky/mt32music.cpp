// Music on a Roland MT-32 (or its emulation): the game's timbres and patches are sent first,
// then the pieces play through the MIDI driver's timer.
#include "sky/mt32music.h"

#include "common/debug.h"
#include "common/system.h"
#include "sound/mididrv.h"

namespace Sky {

namespace {

// Time for the device to take in one message before the next is sent.
const uint32 kSysExPauseMillis = 5;

} // End of anonymous namespace

MT32Music::MT32Music(MidiDriver *midiDrv, Disk *disk)
    : MidiMusic(midiDrv, disk, nullptr, nullptr) {
}

void MT32Music::initDevice() {
	// sendTimbres moves pos past the timbre blocks to where the patches begin, so the order of the
	// two calls is fixed.
	uint32 pos = _sysExData;
	sendTimbres(pos);
	sendPatches(pos);
}

void MT32Music::sendTimbres(uint32 &pos) {
	const MusicData data = musicData();
	OSystem *system = OSystem::instance();
	const uint8 blocks = data.u8(pos++);
	for (uint32 block = 0; block < blocks; block++) {
		if (!data.holds(pos, 2)) {
			warning("MT32Music: the timbre data runs to the end of its file");
			return;
		}
		byte msg[kMaxSysExLength];
		const byte first = data.u8(pos++);
		msg[0] = 0x41;
		msg[1] = 0x10;
		msg[2] = 0x16;
		msg[3] = 0x12;
		// The block's first byte is split over two address bytes, each below 0x80: 0x45 gives 9
		// and 10.
		msg[4] = (byte)((first >> 6) | 8);
		msg[5] = (byte)((first & 63) << 1);
		msg[6] = 10;
		uint32 len = 7;
		// The checksum covers the address and the data, not the four bytes before them.
		uint32 sum = msg[4] + msg[5] + msg[6];
		bool tooLong = false;
		const uint32 entries = data.u8(pos++);
		for (uint32 entry = 0; entry < entries; entry++) {
			if (!data.holds(pos)) {
				warning("MT32Music: the timbre data runs to the end of its file");
				return;
			}
			const byte value = data.u8(pos++);
			uint32 repeat = 1;
			// A set top bit marks a run, with its count in the next byte: 0x85, 3 sends 5 three
			// times.
			if (value & 0x80) {
				repeat = data.u8(pos++);
				entry++; // a run takes two entries
			}
			for (uint32 i = 0; i < repeat; i++) {
				// Keeps one byte free for the checksum.
				if (len + 1 >= kMaxSysExLength) {
					tooLong = true;
					// Leaves only the run. The other entries are still read, so that pos reaches
					// the next block.
					break;
				}
				msg[len++] = value & 0x7F;
				sum += value & 0x7F;
			}
		}
		if (tooLong) {
			warning("MT32Music: timbre block %d is too long to send", block);
			continue;
		}
		// Makes the low seven bits of the total zero: a sum of 200 gives 56, together 256.
		msg[len++] = (byte)((0 - sum) & 0x7F);
		_midiDrv->sendSysEx(msg, (uint16)len);
		system->delayMillis(kSysExPauseMillis);
	}
}

void MT32Music::sendPatches(uint32 pos) {
	const MusicData data = musicData();
	OSystem *system = OSystem::instance();
	// A byte with its top bit set ends the patch list.
	while (data.holds(pos) && !(data.u8(pos) & 0x80)) {
		if (!data.holds(pos, 5)) {
			warning("MT32Music: the patch data runs to the end of its file");
			return;
		}
		const byte b0 = data.u8(pos), b1 = data.u8(pos + 1), b2 = data.u8(pos + 2), b3 = data.u8(pos + 3),
		           b4 = data.u8(pos + 4);
		// Unpacks five bytes into data bytes below 0x80. The top bits of b2 and b3 get bytes of
		// their own near the end.
		byte msg[15] = {0x41, 0x10, 0x16, 0x12, 0x05, (byte)(b0 >> 4), (byte)((b0 & 15) << 3), (byte)(b1 >> 6),
		                (byte)(b1 & 63), (byte)(b2 & 63), (byte)(b3 & 127), (byte)(b4 & 127), (byte)(b2 >> 6),
		                (byte)(b3 >> 7), 0};
		uint32 sum = 0;
		for (int i = 4; i < 14; i++)
			sum += msg[i];
		msg[14] = (byte)((0 - sum) & 0x7F);
		_midiDrv->sendSysEx(msg, sizeof(msg));
		system->delayMillis(kSysExPauseMillis);
		pos += 5;
	}
}

} // End of namespace Sky
