// Broken Sword 2 test data: resources, an assembler for the script language, objects and
// screen managers, and the index files and clusters of a game folder, written from the file
// formats on their own.
#ifndef TEST_SUPPORT_SWORD2_BUILDER_H
#define TEST_SUPPORT_SWORD2_BUILDER_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Sword2Data {

typedef std::vector<uint8_t> Bytes;

// Resource types, the first byte of every resource.
enum Type {
	kAnimation = 1,
	kScreen = 2,
	kObject = 3,
	kWalkGrid = 4,
	kGlobals = 5,
	kParallax = 6,
	kRunList = 7,
	kText = 8,
	kScreenManager = 9,
	kMouse = 10,
	kWav = 11,
	kIcon = 12,
	kPalette = 13
};

void put8(Bytes &b, uint32_t v);
void put16(Bytes &b, uint32_t v);
void put32(Bytes &b, uint32_t v);
void append(Bytes &b, const Bytes &more);
uint32_t get32(const Bytes &b, size_t pos);
void set32(Bytes &b, size_t pos, uint32_t v);

// The 44-byte header (type, compression 0, both sizes the payload's, the name NUL-padded
// to 34 bytes) followed by the payload.
Bytes resource(uint8_t type, const std::string &name, const Bytes &payload);

// The number of a script function by its name; -1 for a name that is none.
int functionNumber(const std::string &name);

// Assembles one object's code block. Positions count from its first byte; labels are
// resolved when the code is taken.
class Code {
public:
	int label();            // a new unbound label
	Code &bind(int label);  // binds it here
	uint32_t pos() const { return (uint32_t)_code.size(); }

	Code &pushInt(int32_t v);
	Code &pushLocal(int16_t offset);
	Code &pushGlobal(int16_t n);
	Code &popLocal(int16_t offset);
	Code &popGlobal(int16_t n);
	Code &addLocal(int16_t offset);
	Code &subLocal(int16_t offset);
	Code &addGlobal(int16_t n);
	Code &subGlobal(int16_t n);
	Code &pushLocalAddr(int16_t offset);
	Code &pushString(const std::string &s);
	Code &pushStruct(int32_t offset);
	// Calls a script function by name with the argc values on top of the stack.
	Code &call(const std::string &function, uint8_t argc);
	Code &callNumber(int16_t function, uint8_t argc);
	// Binary operators by their names: "==", "+", "-", "*", "/", "!=", "&&", ">", "<", ">=",
	// "<=", "||".
	Code &op(const std::string &name);
	Code &skipOnFalse(int label);
	Code &skipOnTrue(int label);
	Code &skipAlways(int label);
	Code &switchOn(const std::vector<std::pair<int32_t, int>> &cases, int defaultLabel);
	Code &jumpOnReturned(const std::vector<int> &labels);
	Code &end();
	Code &quit();
	Code &terminate();
	Code &saveMcodeStart();
	Code &restartScript();
	Code &debugOn();
	Code &debugOff();
	Code &tempText(int32_t v);
	// Any bytes, for damaged code.
	Code &raw(const Bytes &bytes);
	Code &raw32(uint32_t v);

	// The code with every label in place.
	Bytes bytes() const;

private:
	struct Fix {
		size_t at;     // where the 32-bit displacement goes
		uint32_t base; // the position it counts from
		int label;
	};
	void fix(int label, uint32_t base);

	Bytes _code;
	std::vector<int64_t> _labels;
	std::vector<Fix> _fixes;
};

// An object or screen manager: hub, variable space, scripts and one code block.
struct ScriptObject {
	uint32_t hub[11] = {}; // type, logicLevel, logic[3], scriptId[3], scriptPc[3]
	Bytes vars;           // the variable space
	Code code;
	std::vector<uint32_t> starts; // script start positions in the code
	// Spoils the code block header, for the damaged cases.
	uint32_t magic = 12345678;
	bool badChecksum = false;

	// Starts script number starts.size() at the code's current position; returns it.
	int beginScript();
	// Level 0 of the hub runs script 0 of resource self.
	void runsOwnScript(uint32_t self, uint32_t script = 0);
	// A zeroed record of size bytes in the variable space; returns its offset.
	int16_t addRecord(size_t size);
	void setVar(int16_t offset, int32_t v);
	Bytes payload() const;
};

// Record sizes in an object's variable space.
enum {
	kLogicSize = 8,
	kGraphicSize = 12,
	kMegaSize = 56,
	kMouseSize = 24,
	kSpeechSize = 36,
	kWalkDataSize = 916
};

// A text resource's payload: line count, offsets from the resource start, lines of a
// 16-bit number and the terminated text.
Bytes textPayload(const std::vector<std::pair<uint16_t, std::string>> &lines);
// A run list's payload: the objects, then 0.
Bytes runListPayload(const std::vector<uint32_t> &objects);
// The globals' payload: count int32 variables.
Bytes globalsPayload(size_t count, const std::map<uint32_t, int32_t> &values = {});
// An animation's payload: header, frame table and raw frames of w x h pixels of one colour.
struct FrameSpec {
	int16_t x = 0, y = 0;
	uint8_t type = 0;
	uint16_t w = 1, h = 1;
	uint8_t colour = 1;
};
Bytes animationPayload(const std::vector<FrameSpec> &frames, uint8_t compression = 0);

// A game folder: clusters, the index files and the resources in them.
class Game {
public:
	struct Cluster {
		std::string name;
		uint8_t cd;
	};
	struct Entry {
		uint32_t number;
		int cluster;
		Bytes bytes; // header included
	};

	// Cluster 0 exists from the start as "players.clu" on the hard disk, CD 1.
	Game();
	int addCluster(const std::string &name, uint8_t cd);
	// The resource takes the next entry of its cluster.
	void add(uint32_t number, uint8_t type, const std::string &name, const Bytes &payload, int cluster = 0);
	void addRaw(uint32_t number, const Bytes &bytes, int cluster = 0);
	void addObject(uint32_t number, const std::string &name, const ScriptObject &object, int cluster = 0);
	void addScreenManager(uint32_t number, const std::string &name, const ScriptObject &object, int cluster = 0);
	bool has(uint32_t number) const;
	// "startup.inf" as given; not written when empty.
	std::string startupInf;
	// Extra files of the folder.
	std::map<std::string, Bytes> files;

	// Writes "resource.inf", "resource.tab", "cd.inf", the clusters and the other files.
	void write(const std::string &dir) const;

	std::vector<Cluster> clusters;
	std::vector<Entry> entries;
};

// Writes bytes to a file; false when it cannot be written.
bool writeFile(const std::string &path, const Bytes &bytes);
bool writeFile(const std::string &path, const std::string &text);

} // End of namespace Sword2Data

#endif
