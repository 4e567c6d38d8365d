// CD audio of the CD edition: named ranges of CD frames from "gob.lic", background music
// and narration chosen by the running TOT.
#include "gob/cdrom.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "gob/dataio.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/util.h"
#include "sound/audiocd.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Gob {

// Turns a list file into an array of track records and plays a track by looking its name up there.
// cd_readLIC must have loaded a list before cd_startTrack can do anything; cd_startTrack then
// hands the frame range to cd_play and notes when it began and when it should be over. Those two
// times, not the drive, give the position: cd_getTrackPos works from the clock and reports -1 once
// the range must have ended. The music functions map the running TOT's name to a track name.
byte *cd_LICbuffer;
uint16 cd_numTracks;
char cd_curTrack[16];
uint32 cd_startTime;
uint32 cd_trackStop;
byte cd_playMultFlag;

namespace {

// A day of CD frames: further ranges are damage.
const uint32 kMaxFrame = 75 * 3600 * 24;

const char *const kBgMusic[][2] = {
	{"avt00.tot", "mine"},      {"avt001.tot", "nuit"},     {"avt002.tot", "campagne"},
	{"avt003.tot", "extsor1"},  {"avt004.tot", "interieure"}, {"avt005.tot", "zombie"},
	{"avt006.tot", "zombie"},   {"avt007.tot", "campagne"}, {"avt008.tot", "campagne"},
	{"avt009.tot", "extsor1"},  {"avt010.tot", "extsor1"},  {"avt011.tot", "interieure"},
	{"avt012.tot", "zombie"},   {"avt014.tot", "nuit"},     {"avt015.tot", "interieure"},
	{"avt016.tot", "statue"},   {"avt017.tot", "zombie"},   {"avt018.tot", "statue"},
	{"avt019.tot", "mine"},     {"avt020.tot", "statue"},   {"avt021.tot", "mine"},
	{"avt022.tot", "zombie"}};

const char *const kMultMusic[][6] = {
	{"avt005.tot", "fra1", "all1", "ang1", "esp1", "ita1"}, {"avt006.tot", "fra2", "all2", "ang2", "esp2", "ita2"},
	{"avt012.tot", "fra3", "all3", "ang3", "esp3", "ita3"}, {"avt016.tot", "fra4", "all4", "ang4", "esp4", "ita4"},
	{"avt019.tot", "fra5", "all5", "ang5", "esp5", "ita5"}, {"avt022.tot", "fra6", "all6", "ang6", "esp6", "ita6"}};

// Put together byte by byte because the fields of 22-byte records fall on addresses that need not
// be aligned.
uint32 licLe32(const byte *p) { return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24); }

// Polls the position, 10 ms at a time, until nothing plays or the range must be over.
void waitForEnd() {
	const uint32 now = util_getTimeKey();
	// The number of polls is fixed before the loop, so a manager that goes on playing cannot hold
	// the game: 500 ms left gives 52 polls.
	uint32 polls = (cd_trackStop > now ? (cd_trackStop - now) / 10 : 0) + 2;
	while (cd_getTrackPos() != -1 && polls-- > 0 && !util_quitRequested)
		util_delay(10);
}

} // End of anonymous namespace

void cd_reset() {
	free(cd_LICbuffer);
	cd_LICbuffer = nullptr;
	cd_numTracks = 0;
	memset(cd_curTrack, 0, sizeof(cd_curTrack));
	cd_startTime = cd_trackStop = 0;
	cd_playMultFlag = 0;
}

void cd_testCD(int trySubst, const char *label) {
	(void)label;
	if (!trySubst)
		error("CDROM track substitution is not supported");
	cd_LICbuffer = nullptr;
	cd_playMultFlag = 0;
}

void cd_readLIC(const char *fname) {
	// The old list goes first, so each early return below leaves no list behind.
	cd_freeLICbuffer();
	cd_curTrack[0] = 0;
	// Opened just to see whether the file is there, which keeps a missing list free of warnings.
	const int16 handle = data_openData(fname, 1);
	if (handle < 0)
		return;
	data_closeData(handle);
	int32 size = 0;
	byte *data = data_getData(fname, &size);
	if (!data)
		return;
	Common::ByteReader r(data, (uint32)size);
	const uint16 version = r.u16le();
	const uint16 skip = r.u16le();
	const uint16 tracks = r.u16le();
	if (r.failed()) {
		free(data);
		warning("cd_readLIC: %s holds no header; no CD music", fname);
		return;
	}
	if (version != 3) {
		free(data);
		error("Wrong file %s (%d)", fname, version);
	}
	// The blocks to pass over start at byte 50. Each size leaves out its own two bytes, so a size
	// of 10 moves on by 12.
	r.seek(50);
	for (uint16 i = 0; i < skip && !r.failed(); i++) {
		const uint16 blockSize = r.u16le();
		if (blockSize == 0)
			break;
		r.skip(blockSize);
	}
	// Dividing avoids a product: 100 bytes left hold 4 whole records, so a count of 5 is refused.
	if (r.failed() || r.remaining() / kLicRecordSize < tracks) {
		free(data);
		warning("cd_readLIC: %s: %d track records pass the end of the file; no CD music", fname, tracks);
		return;
	}
	cd_LICbuffer = (byte *)malloc(tracks * kLicRecordSize + 1);
	if (cd_LICbuffer) {
		r.bytes(cd_LICbuffer, tracks * kLicRecordSize);
		for (uint16 i = 0; i < tracks; i++)
			cd_LICbuffer[i * kLicRecordSize + 11] = 0; // names end inside their 12 bytes
		cd_numTracks = tracks;
	}
	free(data);
}

void cd_freeLICbuffer() {
	free(cd_LICbuffer);
	cd_LICbuffer = nullptr;
	cd_numTracks = 0;
}

void cd_startTrack(const char *trackname) {
	if (!cd_LICbuffer)
		return;
	debug(3, "cd_startTrack(%s)", trackname);
	const byte *found = nullptr;
	for (uint16 i = 0; i < cd_numTracks && !found; i++)
		if (!strcasecmp((const char *)cd_LICbuffer + i * kLicRecordSize, trackname))
			found = cd_LICbuffer + i * kLicRecordSize;
	if (!found)
		error("Track %s not found", trackname);
	// Bytes 12 to 15 hold the first frame and 16 to 19 the last, both part of the range.
	const uint32 first = licLe32(found + 12), last = licLe32(found + 16);
	if (first > last || last > kMaxFrame) {
		warning("cd_startTrack: track %s has the range %u to %u; not played", trackname, first, last);
		return;
	}
	snprintf(cd_curTrack, sizeof(cd_curTrack), "%s", trackname);
	cd_stopPlaying();
	waitForEnd();
	cd_play((int32)first, (int32)last);
	cd_startTime = util_getTimeKey();
	// At 75 frames a second a frame lasts 40/3 ms. The 6040 adds the last frame and two seconds of
	// slack: frames 0 to 749 give 36000 / 3 = 12000 ms for ten seconds of sound.
	cd_trackStop = cd_startTime + (((last - first) * 40 + 6040) / 3);
}

void cd_play(int32 from, int32 to) {
	debug(3, "cd_play(%d, %d)", from, to);
	AudioCDManager::instance().play(1, 0, from, to - from + 1);
}

int32 cd_getTrackPos() {
	const uint32 now = util_getTimeKey();
	if (AudioCDManager::instance().isPlaying() && now < cd_trackStop)
		return (int32)((now - cd_startTime) * 3 / 40);
	return -1;
}

void cd_stop() {
	debug(3, "cd_stop()");
	AudioCDManager::instance().stop();
}

void cd_stopPlaying() {
	cd_stop();
	waitForEnd();
}

void cd_playBgMusic() {
	// A TOT without a row leaves the CD as it is.
	for (const auto &row : kBgMusic) {
		if (!strcasecmp(game_curTotFile, row[0])) {
			cd_startTrack(row[1]);
			return;
		}
	}
}

void cd_playMultMusic() {
	for (const auto &row : kMultMusic) {
		if (!strcasecmp(game_curTotFile, row[0])) {
			cd_playMultFlag = 1;
			// Column 0 is the TOT's name, so language 0 takes column 1; numbers above 4 fall back
			// to English.
			cd_startTrack(row[1 + (gameLanguage <= 4 ? gameLanguage : (uint16)kLanguageEnglish)]);
			return;
		}
	}
}

} // End of namespace Gob
