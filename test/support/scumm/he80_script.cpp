/*
 * Turns handler names into the opcode bytes of the HE 8.0 table and encodes integer constants for
 * the script assembler. A script is written as handler names: each instruction emitted through
 * ins() is looked up here and its byte appended, so the table decides the code of every script
 * built this way. Pushing a constant takes the same path, after the value's range has picked one
 * of three push handlers. The only shared state is the name index, built on the first lookup and
 * only read afterwards.
 */
#include "support/scumm/he80_script.h"

#include <cassert>
#include <map>

namespace ScummTestData {

// Searches by exact name, prefix included: "o72_drawObject" gives 0x61, while "o6_drawObject" is
// not found. The index is a function-local static, so the lambda runs once, on the first call, and
// later calls cost one map search.
unsigned he80Opcode(const std::string &name) {
	// Every row of the table but the invalid ones.
	static const std::map<std::string, unsigned> rows = [] {
		// Row order matters where a name repeats. The rows ascend by opcode, so a repeated handler
		// gets its lowest byte; putting another row for the same name ahead of it would change the
		// code of scripts that use it.
		static const struct {
			unsigned opcode;
			const char *name;
		} table[] = {
			{0x00, "o6_pushByte"}, {0x01, "o6_pushWord"}, {0x02, "o72_pushDWord"},
			{0x03, "o6_pushWordVar"}, {0x04, "o72_getScriptString"}, {0x07, "o6_wordArrayRead"},
			{0x0B, "o6_wordArrayIndexedRead"}, {0x0C, "o6_dup"}, {0x0D, "o6_not"},
			{0x0E, "o6_eq"}, {0x0F, "o6_neq"}, {0x10, "o6_gt"},
			{0x11, "o6_lt"}, {0x12, "o6_le"}, {0x13, "o6_ge"},
			{0x14, "o6_add"}, {0x15, "o6_sub"}, {0x16, "o6_mul"},
			{0x17, "o6_div"}, {0x18, "o6_land"}, {0x19, "o6_lor"},
			{0x1A, "o6_pop"}, {0x1B, "o72_isAnyOf"}, {0x43, "o6_writeWordVar"},
			{0x45, "o80_loadSBNG"}, {0x46, "o80_getFileSize"}, {0x47, "o6_wordArrayWrite"},
			{0x48, "o80_stringToInt"}, {0x49, "o80_getSoundVar"}, {0x4A, "o80_localizeArrayToRoom"},
			{0x4B, "o6_wordArrayIndexedWrite"}, {0x4D, "o80_readConfigFile"}, {0x4E, "o80_writeConfigFile"},
			{0x4F, "o6_wordVarInc"}, {0x50, "o72_resetCutscene"}, {0x52, "o72_findObjectWithClassOf"},
			{0x53, "o6_wordArrayInc"}, {0x54, "o72_getObjectImageX"}, {0x55, "o72_getObjectImageY"},
			{0x56, "o72_captureWizImage"}, {0x57, "o6_wordVarDec"}, {0x58, "o72_getTimer"},
			{0x59, "o72_setTimer"}, {0x5A, "o72_getSoundPosition"}, {0x5B, "o6_wordArrayDec"},
			{0x5C, "o6_if"}, {0x5D, "o6_ifNot"}, {0x5E, "o72_startScript"},
			{0x5F, "o6_startScriptQuick"}, {0x60, "o72_startObject"}, {0x61, "o72_drawObject"},
			{0x62, "o72_printWizImage"}, {0x63, "o72_getArrayDimSize"}, {0x64, "o72_getNumFreeArrays"},
			{0x65, "o6_stopObjectCode"}, {0x66, "o6_stopObjectCode"}, {0x67, "o6_endCutscene"},
			{0x68, "o6_cutscene"}, {0x6A, "o6_freezeUnfreeze"}, {0x6B, "o80_cursorCommand"},
			{0x6C, "o6_breakHere"}, {0x6D, "o6_ifClassOfIs"}, {0x6E, "o6_setClass"},
			{0x6F, "o6_getState"}, {0x70, "o80_setState"}, {0x71, "o6_setOwner"},
			{0x72, "o6_getOwner"}, {0x73, "o6_jump"}, {0x74, "o70_startSound"},
			{0x75, "o6_stopSound"}, {0x77, "o6_stopObjectScript"}, {0x78, "o6_panCameraTo"},
			{0x79, "o6_actorFollowCamera"}, {0x7A, "o6_setCameraAt"}, {0x7B, "o6_loadRoom"},
			{0x7C, "o6_stopScript"}, {0x7D, "o6_walkActorToObj"}, {0x7E, "o6_walkActorTo"},
			{0x7F, "o6_putActorAtXY"}, {0x80, "o6_putActorAtObject"}, {0x81, "o6_faceActor"},
			{0x82, "o6_animateActor"}, {0x83, "o6_doSentence"}, {0x84, "o70_pickupObject"},
			{0x85, "o6_loadRoomWithEgo"}, {0x87, "o6_getRandomNumber"}, {0x88, "o6_getRandomNumberRange"},
			{0x8A, "o6_getActorMoving"}, {0x8B, "o6_isScriptRunning"}, {0x8C, "o70_getActorRoom"},
			{0x8D, "o6_getObjectX"}, {0x8E, "o6_getObjectY"}, {0x8F, "o6_getObjectOldDir"},
			{0x90, "o6_getActorWalkBox"}, {0x91, "o6_getActorCostume"}, {0x92, "o6_findInventory"},
			{0x93, "o6_getInventoryCount"}, {0x95, "o6_beginOverride"}, {0x96, "o6_endOverride"},
			{0x97, "o6_setObjectName"}, {0x98, "o6_isSoundRunning"}, {0x99, "o6_setBoxFlags"},
			{0x9B, "o70_resourceRoutines"}, {0x9C, "o72_roomOps"}, {0x9D, "o72_actorOps"},
			{0x9F, "o6_getActorFromXY"}, {0xA0, "o72_findObject"}, {0xA1, "o6_pseudoRoom"},
			{0xA2, "o6_getActorElevation"}, {0xA3, "o6_getVerbEntrypoint"}, {0xA4, "o72_arrayOps"},
			{0xA6, "o6_drawBox"}, {0xA7, "o6_pop"}, {0xA8, "o6_getActorWidth"},
			{0xA9, "o60_wait"}, {0xAA, "o6_getActorScaleX"}, {0xAB, "o6_getActorAnimCounter1"},
			{0xAC, "o80_drawWizPolygon"}, {0xAD, "o6_isAnyOf"}, {0xAE, "o72_systemOps"},
			{0xAF, "o6_isActorInBox"}, {0xB0, "o6_delay"}, {0xB1, "o6_delaySeconds"},
			{0xB2, "o6_delayMinutes"}, {0xB3, "o6_stopSentence"}, {0xB4, "o6_printLine"},
			{0xB5, "o6_printText"}, {0xB6, "o6_printDebug"}, {0xB7, "o6_printSystem"},
			{0xB8, "o6_printActor"}, {0xB9, "o6_printEgo"}, {0xBA, "o72_talkActor"},
			{0xBB, "o72_talkEgo"}, {0xBC, "o72_dimArray"}, {0xBD, "o6_stopObjectCode"},
			{0xBE, "o6_startObjectQuick"}, {0xBF, "o6_startScriptQuick2"}, {0xC0, "o72_dim2dimArray"},
			{0xC1, "o72_traceStatus"}, {0xC4, "o6_abs"}, {0xC5, "o6_distObjectObject"},
			{0xC6, "o6_distObjectPt"}, {0xC7, "o6_distPtPt"}, {0xC8, "o72_kernelGetFunctions"},
			{0xC9, "o70_kernelSetFunctions"}, {0xCA, "o6_delayFrames"}, {0xCB, "o6_pickOneOf"},
			{0xCC, "o6_pickOneOfDefault"}, {0xCD, "o6_stampObject"}, {0xCE, "o72_drawWizImage"},
			{0xCF, "o72_debugInput"}, {0xD0, "o6_getDateTime"}, {0xD1, "o6_stopTalking"},
			{0xD2, "o6_getAnimateVariable"}, {0xD4, "o6_shuffle"}, {0xD5, "o72_jumpToScript"},
			{0xD6, "o6_band"}, {0xD7, "o6_bor"}, {0xD8, "o6_isRoomScriptRunning"},
			{0xD9, "o60_closeFile"}, {0xDA, "o72_openFile"}, {0xDB, "o72_readFile"},
			{0xDC, "o72_writeFile"}, {0xDD, "o72_findAllObjects"}, {0xDE, "o72_deleteFile"},
			{0xDF, "o72_rename"}, {0xE0, "o80_drawLine"}, {0xE1, "o72_getPixel"},
			{0xE2, "o60_localizeArrayToScript"}, {0xE3, "o80_pickVarRandom"}, {0xE4, "o6_setBoxSet"},
			{0xE9, "o70_seekFilePos"}, {0xEA, "o72_redimArray"}, {0xEB, "o60_readFilePos"},
			{0xEC, "o70_copyString"}, {0xED, "o70_getStringWidth"}, {0xEE, "o70_getStringLen"},
			{0xEF, "o70_appendString"}, {0xF0, "o70_concatString"}, {0xF1, "o70_compareString"},
			{0xF2, "o70_isResourceLoaded"}, {0xF3, "o72_readINI"}, {0xF4, "o72_writeINI"},
			{0xF5, "o70_getStringLenForWidth"}, {0xF6, "o70_getCharIndexInString"}, {0xF8, "o72_getResourceSize"},
			{0xF9, "o72_setFilePath"}, {0xFA, "o72_setWindowCaption"}, {0xFB, "o70_polygonOps"},
			{0xFC, "o70_polygonHit"},
		};
		// emplace leaves an existing key alone, which is what makes the earlier row win: o6_pop
		// stays 0x1A when 0xA7 comes by, and o6_stopObjectCode stays 0x65 past 0x66 and 0xBD.
		// Assigning through operator[] would keep the last byte instead.
		std::map<std::string, unsigned> m;
		// A handler on several rows answers with its first.
		for (const auto &r : table)
			m.emplace(r.name, r.opcode);
		return m;
	}();
	// find keeps a missing name apart from a real result. A default of 0 could not, since 0x00 is
	// the byte of o6_pushByte.
	auto it = rows.find(name);
	assert(it != rows.end());
	return it->second;
}

// The value alone picks the length of the operand: 255 goes out as a byte, 256 and -1 as words,
// 32768 and 40000 as double words. Negative values never take the byte form, which covers 0 to 255
// only.
HE80Script &HE80Script::push(int value) {
	// The byte range lies inside the word range, so it has to be tested first or the short form
	// would never be chosen. In the word case the mask keeps the low 16 bits of the two's
	// complement value: -1 becomes 0xFFFF and -300 becomes 0xFED4.
	if (value >= 0 && value <= 255)
		ins("o6_pushByte").byte((unsigned)value);
	else if (value >= -32768 && value <= 32767)
		ins("o6_pushWord").word((unsigned)value & 0xFFFF);
	else
		ins("o72_pushDWord").dword((uint32_t)value);
	// Returning the derived type lets a chain go on with ins() by handler name, as in
	// push(2).ins("o6_eq").
	return *this;
}

} // End of namespace ScummTestData
