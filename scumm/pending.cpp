// Operations the engine core calls that the script, graphics, text, object, actor, sound, save,
// Humongous and digital-audio parts of the engine fill in. Each body here is the least that keeps
// a game running until its part lands; the part then takes the operation over from this file.
#include "common/debug.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/costume.h"
#include "scumm/imuse.h"
#include "scumm/korean.h"
#include "sound/audiostream.h"
#include "sound/mididrv.h"
#include "scumm/debugger.h"
#include "scumm/dialogs.h"
#include "scumm/file_c64.h"
#include "scumm/file_nes.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/insane/insane.h"
#include "scumm/logic_he.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/resource_v7he.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v5.h"
#include "scumm/scumm_v7.h"
#include "scumm/serializer.h"
#include "scumm/sound.h"
#include "scumm/sprite_he.h"
#include "scumm/verbs.h"
#include "scumm/wiz_he.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

// ---- the script machine of versions 6 to 8 (SCUMM scripts 3 and 4, Humongous 1 to 3) ----

// ---- Humongous (Humongous 1 to 4) ----

void ScummEngine_v60he::setupOpcodes() {
}

void ScummEngine_v60he::executeOpcode(byte) {
	// Until this version's opcodes land, each script ends at its first opcode.
	stopObjectCode();
}

const char *ScummEngine_v60he::getOpcodeDesc(byte) {
	return "";
}

void ScummEngine_v70he::setupOpcodes() {
}

void ScummEngine_v70he::executeOpcode(byte) {
	// Until this version's opcodes land, each script ends at its first opcode.
	stopObjectCode();
}

const char *ScummEngine_v70he::getOpcodeDesc(byte) {
	return "";
}

void ScummEngine_v70he::readRoomOffsets() {
	// Offset i of the DLFL table is where room i starts in the room file.
	if (!_heRoomFileTable || !res.roomoffs[rtRoom])
		return;
	uint32 num = _heRoomFileTable[0] | (_heRoomFileTable[1] << 8);
	for (uint32 i = 0; i < num && i < (uint32)res.num[rtRoom]; i++) {
		const byte *p = _heRoomFileTable + 2 + 4 * i;
		res.roomoffs[rtRoom][i] = p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32)p[3] << 24);
	}
}

void ScummEngine_v70he::readGlobalObjects() {
}

byte *ScummEngine_v72he::defineArray(int, int, int, int, int, int) {
	return nullptr;
}

void ScummEngine_v72he::resetHE72State() {
}

void ScummEngine_v90he::resetHE90State() {
}

void ScummEngine_v72he::setupOpcodes() {
}

void ScummEngine_v72he::executeOpcode(byte) {
	// Until this version's opcodes land, each script ends at its first opcode.
	stopObjectCode();
}

const char *ScummEngine_v72he::getOpcodeDesc(byte) {
	return "";
}

const byte *ScummEngine_v72he::getStringAddress(int i) {
	return getResourceAddress(rtString, i);
}

void ScummEngine_v72he::readArrayFromIndexFile(uint32) {
}

void ScummEngine_v72he::readMAXS(int) {
	error("Index files of HE version %d are not supported yet", _heversion);
}

void ScummEngine_v80he::setupOpcodes() {
}

void ScummEngine_v80he::executeOpcode(byte) {
	// Until this version's opcodes land, each script ends at its first opcode.
	stopObjectCode();
}

const char *ScummEngine_v80he::getOpcodeDesc(byte) {
	return "";
}

void ScummEngine_v90he::setupOpcodes() {
}

void ScummEngine_v90he::executeOpcode(byte) {
	// Until this version's opcodes land, each script ends at its first opcode.
	stopObjectCode();
}

const char *ScummEngine_v90he::getOpcodeDesc(byte) {
	return "";
}

void ScummEngine_v90he::readMAXS(int) {
	error("Index files of HE version %d are not supported yet", _heversion);
}

void ScummEngine_v99he::readMAXS(int) {
	error("Index files of HE version %d are not supported yet", _heversion);
}

void ScummEngine_v100he::setupOpcodes() {
}

void ScummEngine_v100he::executeOpcode(byte) {
	// Until this version's opcodes land, each script ends at its first opcode.
	stopObjectCode();
}

const char *ScummEngine_v100he::getOpcodeDesc(byte) {
	return "";
}

ResExtractor::ResExtractor(ScummEngine_v70he *scumm) : _vm(scumm) {
}

ResExtractor::~ResExtractor() {
}

void ResExtractor::setCursor(int) {
}

Win32ResExtractor::Win32ResExtractor(ScummEngine_v70he *scumm) : ResExtractor(scumm) {
}

Win32ResExtractor::~Win32ResExtractor() {
}

MacResExtractor::MacResExtractor(ScummEngine_v70he *scumm) : ResExtractor(scumm) {
}

MacResExtractor::~MacResExtractor() {
}

LogicHE::LogicHE(ScummEngine_v90he *vm) : _vm(vm) {
}

LogicHE::~LogicHE() {
}

int LogicHE::versionID() {
	return 1;
}

LogicHEfunshop::LogicHEfunshop(ScummEngine_v90he *vm) : LogicHE(vm) {
}

LogicHErace::LogicHErace(ScummEngine_v90he *vm) : LogicHE(vm) {
}

LogicHEfootball::LogicHEfootball(ScummEngine_v90he *vm) : LogicHE(vm) {
}

// ---- graphics (SCUMM 3 and 4) ----

void Wiz::polygonLoad(const byte *) {
}

// ---- objects (SCUMM 4) ----

// ---- actors and costumes (SCUMM 5) ----



// ---- text, verbs and cursors (SCUMM 6) ----

void ScummEngine::setBuiltinHECursor() {
}

// ---- save games, dialogs and the debugger (SCUMM 7) ----


// ---- sound and music (SCUMM sound 1 to 3, SCUMM digital 1 to 3) ----


Insane::Insane(ScummEngine *scumm) : _vm(scumm) {
}

Insane::~Insane() {
}

void Insane::escapeKeyHandler() {
}

void Insane::setSmushParams(int) {
}

void Insane::runScene(int) {
}

void Insane::beforeFrame() {
}

void Insane::afterFrame(byte *, int32, int32, int32) {
}

void Insane::dispatchIACT(byte *, int32, int32, int32, Chunk &, int32, int32) {
}

void Insane::handleSkipChunk(Chunk &) {
}

void Wiz::deleteLocalPolygons() {
}

int Wiz::polygonHit(int, int, int) {
	return 0;
}

// Polygon drawing and flood fill come with the polygon work; until then they draw nothing.
void Wiz::drawWizPolygon(int, int, int, int, int, int, int) {
}

void Wiz::drawWizComplexPolygon(int, int, int, int, int, int, int, const Common::Rect *, int, int, int) {
}

void Wiz::fillWizFlood(const WizParameters &) {
}


} // End of namespace Scumm
