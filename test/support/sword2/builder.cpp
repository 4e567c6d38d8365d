// Broken Sword 2 test data: resources, an assembler for the script language, objects and
// screen managers, and the index files and clusters of a game folder.
#include "support/sword2/builder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace Sword2Data {

// Builds game data as little-endian byte vectors, from the bottom up. The put helpers and append
// grow a vector, resource() sets a header before a payload, and ScriptObject and the payload
// functions lay out what goes behind it. Code emits instructions with zero in place of each jump
// distance and fills these in on a copy when bytes() is called, so labels may be bound after their
// use. Game gathers finished resources in memory; the order in which they were added decides their
// places in the clusters when write() puts the folder on disk.
void put8(Bytes &b, uint32_t v) {
	b.push_back((uint8_t)v);
}

void put16(Bytes &b, uint32_t v) {
	b.push_back((uint8_t)v);
	b.push_back((uint8_t)(v >> 8));
}

void put32(Bytes &b, uint32_t v) {
	for (int i = 0; i < 4; i++)
		b.push_back((uint8_t)(v >> (8 * i)));
}

void append(Bytes &b, const Bytes &more) {
	b.insert(b.end(), more.begin(), more.end());
}

uint32_t get32(const Bytes &b, size_t pos) {
	// The top byte is widened to unsigned first, since shifting a byte of 0x80 or more by 24 would
	// overflow a signed int. pos + 3 must lie inside b.
	return b[pos] | (b[pos + 1] << 8) | (b[pos + 2] << 16) | ((uint32_t)b[pos + 3] << 24);
}

// Overwrites four bytes that must exist already; it does not grow b. Callers therefore write a
// zero word or resize the vector beforehand.
void set32(Bytes &b, size_t pos, uint32_t v) {
	for (int i = 0; i < 4; i++)
		b[pos + i] = (uint8_t)(v >> (8 * i));
}

Bytes resource(uint8_t type, const std::string &name, const Bytes &payload) {
	Bytes b;
	put8(b, type);
	put8(b, 0);
	put32(b, (uint32_t)payload.size());
	put32(b, (uint32_t)payload.size());
	// A name of 34 characters or more fills the field without a NUL, and the rest of it is
	// dropped.
	for (size_t i = 0; i < 34; i++)
		put8(b, i < name.size() ? (uint8_t)name[i] : 0);
	append(b, payload);
	return b;
}

namespace {

// The script functions in the order of their numbers.
const char *const kFunctionNames[118] = {
	"fnTestFunction", "fnTestFlags", "fnRegisterStartPoint", "fnInitBackground", "fnSetSession", "fnBackSprite",
	"fnSortSprite", "fnForeSprite", "fnRegisterMouse", "fnAnim", "fnRandom", "fnPreLoad", "fnAddSubject", "fnInteract",
	"fnChoose", "fnWalk", "fnWalkToAnim", "fnTurn", "fnStandAt", "fnStand", "fnStandAfterAnim", "fnPause",
	"fnMegaTableAnim", "fnAddMenuObject", "fnStartConversation", "fnEndConversation", "fnSetFrame", "fnRandomPause",
	"fnRegisterFrame", "fnNoSprite", "fnSendSync", "fnUpdatePlayerStats", "fnPassGraph", "fnInitFloorMouse",
	"fnPassMega", "fnFaceXY", "fnEndSession", "fnNoHuman", "fnAddHuman", "fnWeWait", "fnTheyDoWeWait", "fnTheyDo",
	"fnWalkToTalkToMega", "fnFadeDown", "fnISpeak", "fnTotalRestart", "fnSetWalkGrid", "fnSpeechProcess",
	"fnSetScaling", "fnStartEvent", "fnCheckEventWaiting", "fnRequestSpeech", "fnGosub", "fnTimedWait", "fnPlayFx",
	"fnStopFx", "fnPlayMusic", "fnStopMusic", "fnSetValue", "fnNewScript", "fnGetSync", "fnWaitSync",
	"fnRegisterWalkGrid", "fnReverseMegaTableAnim", "fnReverseAnim", "fnAddToKillList", "fnSetStandbyCoords",
	"fnBackPar0Sprite", "fnBackPar1Sprite", "fnForePar0Sprite", "fnForePar1Sprite", "fnSetPlayerActionEvent",
	"fnSetScrollCoordinate", "fnStandAtAnim", "fnSetScrollLeftMouse", "fnSetScrollRightMouse", "fnColour", "fnFlash",
	"fnPreFetch", "fnGetPlayerSaveData", "fnPassPlayerSaveData", "fnSendEvent", "fnAddWalkGrid", "fnRemoveWalkGrid",
	"fnCheckForEvent", "fnPauseForEvent", "fnClearEvent", "fnFaceMega", "fnPlaySequence", "fnShadedSprite",
	"fnUnshadedSprite", "fnFadeUp", "fnDisplayMsg", "fnSetObjectHeld", "fnAddSequenceText", "fnResetGlobals",
	"fnSetPalette", "fnRegisterPointerText", "fnFetchWait", "fnRelease", "fnPrepareMusic", "fnSoundFetch",
	"fnPrepareMusic", "fnSmackerLeadIn", "fnSmackerLeadOut", "fnStopAllFx", "fnCheckPlayerActivity",
	"fnResetPlayerActivityDelay", "fnCheckMusicPlaying", "fnPlayCredits", "fnSetScrollSpeedNormal",
	"fnSetScrollSpeedSlow", "fnRemoveChooser", "fnSetFxVolAndPan", "fnSetFxVol", "fnRestoreGame", "fnRefreshInventory",
	"fnChangeShadows"};

// The opcodes jump from 28 to 35 because 29 to 34 belong to jumpOnReturned, tempText,
// saveMcodeStart, restartScript, pushString and pushStruct.
const std::pair<const char *, uint8_t> kOperators[] = {{"==", 20}, {"+", 21}, {"-", 22}, {"*", 23}, {"/", 24}, {"!=", 25},
                                                       {"&&", 26}, {">", 27}, {"<", 28}, {">=", 35}, {"<=", 36}, {"||", 37}};

} // End of anonymous namespace

int functionNumber(const std::string &name) {
	// The first match wins: fnPrepareMusic stands at 100 and at 102, so the name gives 100, and
	// 102 has to go through callNumber.
	for (int i = 0; i < 118; i++)
		if (name == kFunctionNames[i])
			return i;
	return -1;
}

// A label is an index into _labels and means something only to the Code that made it; -1 marks it
// as unbound.
int Code::label() {
	_labels.push_back(-1);
	return (int)_labels.size() - 1;
}

// Binding a label again moves it for the jumps already emitted too, as distances are worked out in
// bytes(). A number that label() did not give out makes at() throw.
Code &Code::bind(int label) {
	_labels.at(label) = (int64_t)_code.size();
	return *this;
}

// The position is recorded before the zero word is emitted, so that it names the word's first
// byte.
void Code::fix(int label, uint32_t base) {
	_fixes.push_back({_code.size(), base, label});
	put32(_code, 0);
}

Code &Code::pushInt(int32_t v) {
	put8(_code, 6);
	put32(_code, (uint32_t)v);
	return *this;
}

// Nine instructions share this form of an opcode and a 16-bit operand; a negative operand is
// stored in two's complement.
#define SWORD2_DATA_OP16(fn, opcode) \
	Code &Code::fn(int16_t v) { \
		put8(_code, opcode); \
		put16(_code, (uint16_t)v); \
		return *this; \
	}
SWORD2_DATA_OP16(pushLocal, 1)
SWORD2_DATA_OP16(pushGlobal, 2)
SWORD2_DATA_OP16(popLocal, 3)
SWORD2_DATA_OP16(pushLocalAddr, 5)
SWORD2_DATA_OP16(addLocal, 10)
SWORD2_DATA_OP16(subLocal, 11)
SWORD2_DATA_OP16(popGlobal, 13)
SWORD2_DATA_OP16(addGlobal, 14)
SWORD2_DATA_OP16(subGlobal, 15)
#undef SWORD2_DATA_OP16

Code &Code::pushString(const std::string &s) {
	put8(_code, 33);
	// The length leaves out the closing NUL: "Start 19" becomes 33, 8, the eight characters and 0.
	// It has one byte, so s may have at most 255 characters.
	put8(_code, (uint32_t)s.size());
	_code.insert(_code.end(), s.begin(), s.end());
	put8(_code, 0);
	return *this;
}

Code &Code::pushStruct(int32_t offset) {
	put8(_code, 34);
	put32(_code, (uint32_t)offset);
	return *this;
}

Code &Code::callNumber(int16_t function, uint8_t argc) {
	put8(_code, 4);
	put16(_code, (uint16_t)function);
	put8(_code, argc);
	return *this;
}

Code &Code::call(const std::string &function, uint8_t argc) {
	// An unknown name throws here, as -1 would otherwise go into the code as a function number.
	const int n = functionNumber(function);
	if (n < 0)
		throw std::invalid_argument("no script function " + function);
	return callNumber((int16_t)n, argc);
}

Code &Code::op(const std::string &name) {
	for (const auto &o : kOperators) {
		if (name == o.first) {
			put8(_code, o.second);
			return *this;
		}
	}
	throw std::invalid_argument("no operator " + name);
}

Code &Code::skipOnFalse(int label) {
	// The distance counts from the operand, one byte behind the opcode. A skip at 10 to a label at
	// 20 stores 20 - 11 = 9, and a distance of 4 leads to the very next instruction.
	const uint32_t at = pos();
	put8(_code, 7);
	fix(label, at + 1);
	return *this;
}

Code &Code::skipOnTrue(int label) {
	const uint32_t at = pos();
	put8(_code, 12);
	fix(label, at + 1);
	return *this;
}

Code &Code::skipAlways(int label) {
	const uint32_t at = pos();
	put8(_code, 8);
	fix(label, at + 1);
	return *this;
}

// Entries are eight bytes, the value and its distance, and the default's distance follows the last
// one. With one case and the opcode at 0, the entry is at 5 and the default at 13; if both lead to
// 17, they store 12 and 4.
Code &Code::switchOn(const std::vector<std::pair<int32_t, int>> &cases, int defaultLabel) {
	put8(_code, 9);
	put32(_code, (uint32_t)cases.size());
	for (const auto &c : cases) {
		// A case's displacement counts from the start of its entry.
		const uint32_t entry = pos();
		put32(_code, (uint32_t)c.first);
		fix(c.second, entry);
	}
	fix(defaultLabel, pos());
	return *this;
}

Code &Code::jumpOnReturned(const std::vector<int> &labels) {
	const uint32_t at = pos();
	put8(_code, 29);
	put8(_code, (uint32_t)labels.size());
	for (int l : labels)
		fix(l, at + 2);
	return *this;
}

Code &Code::end() {
	put8(_code, 0);
	return *this;
}

Code &Code::quit() {
	put8(_code, 18);
	return *this;
}

Code &Code::terminate() {
	put8(_code, 19);
	return *this;
}

Code &Code::saveMcodeStart() {
	put8(_code, 31);
	return *this;
}

Code &Code::restartScript() {
	put8(_code, 32);
	return *this;
}

Code &Code::debugOn() {
	put8(_code, 16);
	return *this;
}

Code &Code::debugOff() {
	put8(_code, 17);
	return *this;
}

Code &Code::tempText(int32_t v) {
	put8(_code, 30);
	put32(_code, (uint32_t)v);
	return *this;
}

Code &Code::raw(const Bytes &bytes) {
	append(_code, bytes);
	return *this;
}

Code &Code::raw32(uint32_t v) {
	put32(_code, v);
	return *this;
}

Bytes Code::bytes() const {
	// Patching a copy leaves the code itself open, so more can be added and bytes() called again.
	// An unbound label throws only if some instruction uses it.
	Bytes out = _code;
	for (const Fix &f : _fixes) {
		const int64_t target = _labels.at(f.label);
		if (target < 0)
			throw std::logic_error("unbound label");
		// A backward jump wraps to a negative 32-bit value: target 0 from base 11 gives
		// 0xFFFFFFF5, which is -11.
		set32(out, f.at, (uint32_t)(target - (int64_t)f.base));
	}
	return out;
}

int ScriptObject::beginScript() {
	// Script numbers follow the order of these calls. Nothing closes the script before, so its
	// code must already end or jump away.
	starts.push_back(code.pos());
	return (int)starts.size() - 1;
}

void ScriptObject::runsOwnScript(uint32_t self, uint32_t script) {
	hub[1] = 0;
	// The id joins resource and script, so object 8 with script 1 gives 524289. The position field
	// below takes the script number, not a code offset.
	hub[5] = self * 65536 + script;
	hub[8] = script;
}

int16_t ScriptObject::addRecord(size_t size) {
	// The old size is the new record's offset, so records lie back to back and their order
	// matters. The space must stay small enough for the offset to fit an int16_t.
	const size_t at = vars.size();
	vars.resize(at + size, 0);
	return (int16_t)at;
}

void ScriptObject::setVar(int16_t offset, int32_t v) {
	// Writing past the end grows the space with zeros; offset must not be negative.
	if ((size_t)offset + 4 > vars.size())
		vars.resize((size_t)offset + 4, 0);
	set32(vars, (size_t)offset, (uint32_t)v);
}

Bytes ScriptObject::payload() const {
	Bytes b;
	for (uint32_t v : hub)
		put32(b, v);
	put32(b, (uint32_t)vars.size());
	append(b, vars);
	put32(b, (uint32_t)starts.size());
	for (uint32_t s : starts)
		put32(b, s);
	// The code is taken once with its labels resolved, because the checksum adds up the final
	// bytes, jump distances included.
	const Bytes c = code.bytes();
	uint32_t sum = 0;
	for (uint8_t x : c)
		sum += x;
	put32(b, magic);
	put32(b, (uint32_t)c.size());
	put32(b, badChecksum ? sum + 1 : sum);
	append(b, c);
	return b;
}

Bytes textPayload(const std::vector<std::pair<uint16_t, std::string>> &lines) {
	Bytes table, body;
	put32(table, (uint32_t)lines.size());
	// Line offsets count from the start of the resource, header included.
	const uint32_t first = 44 + 4 + 4 * (uint32_t)lines.size();
	for (const auto &l : lines) {
		// For the two lines "Hi" and "No" the first offset is 44 + 4 + 8 = 56; that line takes 2 +
		// 2 + 1 bytes, so the second is at 61.
		put32(table, first + (uint32_t)body.size());
		put16(body, l.first);
		body.insert(body.end(), l.second.begin(), l.second.end());
		put8(body, 0);
	}
	append(table, body);
	return table;
}

Bytes runListPayload(const std::vector<uint32_t> &objects) {
	Bytes b;
	for (uint32_t o : objects)
		put32(b, o);
	// The closing 0 ends the list, so 0 cannot stand for an object in it.
	put32(b, 0);
	return b;
}

Bytes globalsPayload(size_t count, const std::map<uint32_t, int32_t> &values) {
	// The size is fixed here, so each key in values must be below count.
	Bytes b(count * 4, 0);
	for (const auto &v : values)
		set32(b, v.first * 4, (uint32_t)v.second);
	return b;
}

Bytes animationPayload(const std::vector<FrameSpec> &frames, uint8_t compression) {
	Bytes b;
	put8(b, compression);
	put16(b, (uint32_t)frames.size());
	put16(b, 0);
	put16(b, 0);
	put8(b, 0);
	put16(b, 0);
	put16(b, 0);
	put8(b, 0);
	put16(b, 0);
	// Frames follow the table; their offsets count from the end of the resource header.
	uint32_t at = 15 + 9 * (uint32_t)frames.size();
	// Each frame is an 8-byte header and its pixels. Two frames of 1 x 1 start at 15 + 18 = 33 and
	// at 33 + 9 = 42. The pixels stay raw whatever compression says.
	Bytes data;
	for (const FrameSpec &f : frames) {
		put16(b, (uint16_t)f.x);
		put16(b, (uint16_t)f.y);
		put32(b, at + (uint32_t)data.size());
		put8(b, f.type);
		put32(data, (uint32_t)f.w * f.h);
		put16(data, f.w);
		put16(data, f.h);
		data.insert(data.end(), (size_t)f.w * f.h, f.colour);
	}
	append(b, data);
	return b;
}

Game::Game() {
	clusters.push_back({"players.clu", 9});
}

int Game::addCluster(const std::string &name, uint8_t cd) {
	clusters.push_back({name, cd});
	return (int)clusters.size() - 1;
}

void Game::addRaw(uint32_t number, const Bytes &bytes, int cluster) {
	// A number that exists already is replaced in place and keeps its position in the list, so a
	// caller can swap one resource of a ready game without moving the others in that cluster.
	for (Entry &e : entries) {
		if (e.number == number) {
			e.cluster = cluster;
			e.bytes = bytes;
			return;
		}
	}
	entries.push_back({number, cluster, bytes});
}

void Game::add(uint32_t number, uint8_t type, const std::string &name, const Bytes &payload, int cluster) {
	addRaw(number, resource(type, name, payload), cluster);
}

void Game::addObject(uint32_t number, const std::string &name, const ScriptObject &object, int cluster) {
	add(number, kObject, name, object.payload(), cluster);
}

void Game::addScreenManager(uint32_t number, const std::string &name, const ScriptObject &object, int cluster) {
	add(number, kScreenManager, name, object.payload(), cluster);
}

bool Game::has(uint32_t number) const {
	for (const Entry &e : entries)
		if (e.number == number)
			return true;
	return false;
}

bool writeFile(const std::string &path, const Bytes &bytes) {
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
	return (bool)out;
}

bool writeFile(const std::string &path, const std::string &text) {
	return writeFile(path, Bytes(text.begin(), text.end()));
}

void Game::write(const std::string &dir) const {
	// Makes just the last folder of the path, so its parent must exist; a folder that is there
	// already is used as it is.
	mkdir(dir.c_str(), 0755);
	std::string inf;
	Bytes cdInf;
	for (const Cluster &c : clusters) {
		inf += c.name + "\r\n";
		for (size_t i = 0; i < 20; i++)
			put8(cdInf, i < c.name.size() ? (uint8_t)c.name[i] : 0);
		put8(cdInf, c.cd);
	}
	writeFile(dir + "/resource.inf", inf);
	writeFile(dir + "/cd.inf", cdInf);

	uint32_t highest = 0;
	for (const Entry &e : entries)
		highest = e.number > highest ? e.number : highest;
	Bytes tab;
	// Four bytes for each number from 0 to the highest, with 0xFFFF twice where no resource has
	// that number. Resources 1 and 8 alone make 9 records.
	for (uint32_t n = 0; n <= highest; n++) {
		put16(tab, 0xFFFF);
		put16(tab, 0xFFFF);
	}

	// Each cluster: the table offset, the resources, the table of offsets and lengths.
	for (size_t c = 0; c < clusters.size(); c++) {
		Bytes file;
		put32(file, 0);
		Bytes table;
		uint16_t entry = 0;
		for (const Entry &e : entries) {
			if (e.cluster != (int)c)
				continue;
			// The offset is taken before the resource is appended; the first is 4, behind the
			// leading word.
			put32(table, (uint32_t)file.size());
			put32(table, (uint32_t)e.bytes.size());
			append(file, e.bytes);
			// The record holds the cluster and the position within that cluster, both 16-bit, low
			// byte first. A third resource of cluster 0 gets 0, 0, 2, 0.
			tab[e.number * 4] = (uint8_t)c;
			tab[e.number * 4 + 1] = (uint8_t)(c >> 8);
			tab[e.number * 4 + 2] = (uint8_t)entry;
			tab[e.number * 4 + 3] = (uint8_t)(entry >> 8);
			entry++;
		}
		// The table's place is known only now: one resource of 50 bytes at 4 puts it at 54.
		set32(file, 0, (uint32_t)file.size());
		append(file, table);
		writeFile(dir + "/" + clusters[c].name, file);
	}
	writeFile(dir + "/resource.tab", tab);
	if (!startupInf.empty())
		writeFile(dir + "/startup.inf", startupInf);
	// These go last, so a file named like an index or a cluster replaces the one written above.
	for (const auto &f : files)
		writeFile(dir + "/" + f.first, f.second);
}

} // End of namespace Sword2Data
