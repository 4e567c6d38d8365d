// A harness that opens the MT-32 emulator over synthetic ROM images.
#ifndef TEST_MT32_FIXTURE_H
#define TEST_MT32_FIXTURE_H

#include "sound/softsynth/mt32/mt32emu.h"
#include "sound/softsynth/mt32/part.h"
#include "sound/softsynth/mt32/partial.h"
#include "sound/softsynth/mt32/partialmanager.h"

#include "support/mt32_roms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace MT32Test {

// A read-only file over bytes.
class MemoryFile : public MT32Emu::File {
public:
	// The file keeps a reference to data and copies nothing, so the bytes must outlive it. Harness
	// passes entries of its files map, which stay in place while other names are added.
	explicit MemoryFile(const Bytes &data) : _data(data), _pos(0), _eof(false) {}
	void close() override {}
	size_t read(void *buffer, size_t size) override {
		size_t n = size;
		// A request larger than what is left is cut short and marks the end. With 10 bytes and
		// _pos at 8, asking for 4 copies 2 and sets _eof. Asking for exactly 2 leaves _eof false
		// until the next read that wants more.
		if (n > _data.size() - _pos) {
			n = _data.size() - _pos;
			_eof = true;
		}
		memcpy(buffer, _data.data() + _pos, n);
		_pos += n;
		return n;
	}
	bool readLine(char *, size_t) override { return false; }
	bool readByte(uint8 *out) override {
		if (_pos >= _data.size()) {
			_eof = true;
			return false;
		}
		*out = _data[_pos++];
		return true;
	}
	size_t write(const void *, size_t) override { return 0; }
	bool writeByte(uint8) override { return false; }
	bool isEOF() override { return _eof; }

private:
	const Bytes &_data;
	size_t _pos;
	bool _eof;
};

// Opens an emulator over in-memory ROM files and records what it says.
class Harness {
public:
	// ROM images by the exact name the emulator asks for. Change or remove entries before open()
	// to try other contents or a missing file.
	std::map<std::string, Bytes> files;
	std::vector<std::string> opened;
	std::vector<std::string> debug;
	std::vector<int> reports;
	std::map<int, int> reportValues;   // the byte of reports 12-14
	std::string lcd;
	int stopAtProgress;                // answer 1 once this many progress reports came; -1 never
	int progressCount;
	MT32Emu::SynthesizerSettings settings;
	// Declared last so that it is destroyed first, while the logs and file bytes its callbacks use
	// still exist.
	std::unique_ptr<MT32Emu::Synthesizer> synth;

	explicit Harness(bool withRoms = true) : stopAtProgress(-1), progressCount(0) {
		if (withRoms) {
			files["MT32_CONTROL.ROM"] = standardControlROM();
			files["MT32_PCM.ROM"] = standardPCMROM();
		}
		// Zeroing first gives every setting not assigned below a zero or null value. A test may
		// still change settings between construction and open().
		memset(&settings, 0, sizeof(settings));
		settings.sampleRate = 32000;
		settings.useReverb = true;
		settings.useDefaultReverb = false;
		settings.reverbType = 0;
		settings.reverbTime = 5;
		settings.reverbLevel = 3;
		// The static callbacks cast this pointer back to Harness, so the object must stay at the
		// same address while synth is alive.
		settings.userData = this;
		settings.report = onReport;
		settings.printDebug = onDebug;
		settings.openFile = onOpenFile;
	}

	bool open() {
		synth.reset(new MT32Emu::Synthesizer());
		return synth->open(settings);
	}

	// Leaves lcd and progressCount as they were, so a stopAtProgress limit goes on counting across
	// a clear.
	void clearLog() {
		debug.clear();
		reports.clear();
		reportValues.clear();
		opened.clear();
	}

	// Counts lines, not occurrences: a line that holds the text twice adds one.
	int countDebug(const std::string &text) const {
		int n = 0;
		for (const std::string &line : debug) {
			if (line.find(text) != std::string::npos)
				n++;
		}
		return n;
	}

	bool hasReport(int type) const {
		for (int r : reports) {
			if (r == type)
				return true;
		}
		return false;
	}

	// A data-set to unit `unit` at a 7-bit address with its checksum, framed.
	static Bytes dataSet(uint8 unit, uint8 a0, uint8 a1, uint8 a2, const Bytes &data) {
		Bytes msg = { 0xF0, 0x41, unit, 0x16, 0x12, a0, a1, a2 };
		msg.insert(msg.end(), data.begin(), data.end());
		// The sum starts at offset 5, past the five header bytes, and so covers the three address
		// bytes and the data but neither 0xF0 nor the unit.
		msg.push_back(MT32Emu::Synthesizer::calcChecksum(msg.data() + 5, (uint32)(msg.size() - 5), 0));
		msg.push_back(0xF7);
		return msg;
	}

	void sysex(const Bytes &msg) {
		synth->playSysex(msg.data(), (uint32)msg.size());
	}

	void write(uint8 unit, uint8 a0, uint8 a1, uint8 a2, const Bytes &data) {
		sysex(dataSet(unit, a0, a1, a2, data));
	}

	// Packs status, key and velocity from the low byte up: channel 1, key 60, velocity 100 gives
	// 0x643C91. Nothing is masked, so a chan above 15 would alter the status bits. The channel is
	// the raw number, and channel 1 reaches part(0) in the tests.
	void noteOn(int chan, int key, int vel) {
		synth->playMessage(0x90 | chan | key << 8 | vel << 16);
	}

	void noteOff(int chan, int key) {
		synth->playMessage(0x80 | chan | key << 8);
	}

	void control(int chan, int ctrl, int value) {
		synth->playMessage(0xB0 | chan | ctrl << 8 | value << 16);
	}

	void program(int chan, int prog) {
		synth->playMessage(0xC0 | chan | prog << 8);
	}

	std::vector<int16> render(uint32 frames) {
		std::vector<int16> out(frames * 2);
		synth->render(out.data(), frames);
		return out;
	}

	int activePartials() {
		int n = 0;
		for (int i = 0; i < 32; i++) {
			if (synth->partialAllocator()->partial(i)->isActive())
				n++;
		}
		return n;
	}

private:
	static int onReport(void *userData, int type, const void *data) {
		Harness *h = (Harness *)userData;
		h->reports.push_back(type);
		// The data pointer is read as a byte just for this range of types, because what it points
		// to depends on the type.
		if (type >= MT32Emu::kReportNewReverbMode && type <= MT32Emu::kReportNewReverbLevel)
			h->reportValues[type] = *(const uint8 *)data;
		if (type == MT32Emu::kReportLCDMessage)
			h->lcd = (const char *)data;
		if (type == MT32Emu::kReportProgressInit) {
			h->progressCount++;
			// With stopAtProgress at 2, the first progress report is answered 0 and the second and
			// later ones 1. The count is not reset by open().
			if (h->stopAtProgress >= 0 && h->progressCount >= h->stopAtProgress)
				return 1;
		}
		return 0;
	}

	static void onDebug(void *userData, const char *fmt, va_list list) {
		char buf[1024];
		// Text beyond 1023 characters is cut off, so a search for something later in a very long
		// message would fail.
		vsnprintf(buf, sizeof(buf), fmt, list);
		((Harness *)userData)->debug.push_back(buf);
	}

	static MT32Emu::File *onOpenFile(void *userData, const char *filename, int) {
		Harness *h = (Harness *)userData;
		// Recorded before the lookup, so opened also lists names that were not found.
		h->opened.push_back(filename);
		auto it = h->files.find(filename);
		if (it == h->files.end())
			return nullptr;
		return new MemoryFile(it->second);
	}
};

// Points the wave cache at a folder for the life of the object.
class CacheFolder {
public:
	// With no path, a fresh empty folder under the system's temporary folder.
	explicit CacheFolder(const char *path = nullptr) {
		// The old value is copied into _old because the setenv() below may invalidate the pointer
		// from getenv().
		const char *old = getenv("XDG_CACHE_HOME");
		_hadOld = old != nullptr;
		if (old)
			_old = old;
		if (path) {
			_path = path;
		} else {
			// mkdtemp() writes the generated name over the X characters, so this must be a
			// writable array and not a string literal.
			char tmpl[] = "/tmp/mt32-cache-XXXXXX";
			const char *made = mkdtemp(tmpl);
			_path = made ? made : "/tmp";
			// Stays false when the folder could not be made, which keeps the destructor from
			// deleting /tmp itself.
			_remove = made != nullptr;
		}
		setenv("XDG_CACHE_HOME", _path.c_str(), 1);
	}
	// Restores the earlier variable, or unsets it if there was none. The variable belongs to the
	// whole process, so nested objects must end in reverse order to unwind properly.
	~CacheFolder() {
		if (_hadOld)
			setenv("XDG_CACHE_HOME", _old.c_str(), 1);
		else
			unsetenv("XDG_CACHE_HOME");
		if (_remove) {
			std::string cmd = "rm -rf '" + _path + "'";
			if (system(cmd.c_str()) != 0)
				fprintf(stderr, "could not remove %s\n", _path.c_str());
		}
	}
	const std::string &path() const { return _path; }
	std::string cacheFile(const std::string &name) const { return _path + "/pellmar/" + name; }

private:
	std::string _path;
	std::string _old;
	bool _hadOld = false;
	bool _remove = false;
};

// Every test process shares one cache folder in its working folder, so only the
// first open anywhere pays for the cold build.
class SharedCacheEnvironment : public ::testing::Environment {
public:
	void SetUp() override {
		char cwd[1024];
		// getcwd() returns null if the path does not fit the buffer, and /tmp then serves as the
		// base.
		std::string base = getcwd(cwd, sizeof(cwd)) ? cwd : "/tmp";
		setenv("XDG_CACHE_HOME", (base + "/mt32-test-cache").c_str(), 1);
	}
};

} // End of namespace MT32Test

#endif
