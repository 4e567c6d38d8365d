/*
 * Writes HE 9.0 and HE 10.0 script byte code from handler names, and builds rooms with objects for
 * the tests. Each table holds 256 names in byte order, so a name's position is its opcode and the
 * order of the rows is the data itself. heTableRow reads a table by position, heTableOpcode
 * searches it by name, and HEScript's ins writes what that search finds, so the same calls give
 * either numbering according to the table the script was made with. The push, variable and jump
 * helpers build on ins and add the operands. addHEObjectRoom stands apart: it uses no script, only
 * the Game it fills.
 */
#include "support/scumm/he90_script.h"

#include "support/scumm/blocks.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"

#include <cassert>

namespace ScummTestData {

namespace he90_script {

// The HE 9.0 table, row by row.
const char *const kHE90Rows[256] = {
	"o6_pushByte", "o6_pushWord", "o72_pushDWord", "o6_pushWordVar",
	"o72_getScriptString", "o6_invalid", "o6_invalid", "o6_wordArrayRead",
	"o6_invalid", "o6_invalid", "o90_dup_n", "o6_wordArrayIndexedRead",
	"o6_dup", "o6_not", "o6_eq", "o6_neq",
	"o6_gt", "o6_lt", "o6_le", "o6_ge",
	"o6_add", "o6_sub", "o6_mul", "o6_div",
	"o6_land", "o6_lor", "o6_pop", "o72_isAnyOf",
	"o90_wizImageOps", "o90_min", "o90_max", "o90_sin",
	"o90_cos", "o90_sqrt", "o90_atan2", "o90_getSegmentAngle",
	"o90_getDistanceBetweenPoints", "o90_getSpriteInfo", "o90_setSpriteInfo", "o90_getSpriteGroupInfo",
	"o90_setSpriteGroupInfo", "o90_getWizData", "o90_getActorData", "o90_startScriptUnk",
	"o90_jumpToScriptUnk", "o90_videoOps", "o90_getVideoData", "o90_floodFill",
	"o90_mod", "o90_shl", "o90_shr", "o90_xor",
	"o90_findAllObjectsWithClassOf", "o90_getPolygonOverlap", "o90_cond", "o90_dim2dim2Array",
	"o90_redim2dimArray", "o90_getLinesIntersectionPoint", "o90_sortArray", "o6_invalid",
	"o6_invalid", "o6_invalid", "o6_invalid", "o6_invalid",
	"o6_invalid", "o6_invalid", "o6_invalid", "o6_writeWordVar",
	"o90_getObjectData", "o80_loadSBNG", "o80_getFileSize", "o6_wordArrayWrite",
	"o80_stringToInt", "o80_getSoundVar", "o80_localizeArrayToRoom", "o6_wordArrayIndexedWrite",
	"o6_invalid", "o80_readConfigFile", "o80_writeConfigFile", "o6_wordVarInc",
	"o72_resetCutscene", "o6_invalid", "o72_findObjectWithClassOf", "o6_wordArrayInc",
	"o72_getObjectImageX", "o72_getObjectImageY", "o72_captureWizImage", "o6_wordVarDec",
	"o72_getTimer", "o72_setTimer", "o72_getSoundPosition", "o6_wordArrayDec",
	"o6_if", "o6_ifNot", "o72_startScript", "o6_startScriptQuick",
	"o72_startObject", "o72_drawObject", "o72_printWizImage", "o72_getArrayDimSize",
	"o72_getNumFreeArrays", "o6_stopObjectCode", "o6_stopObjectCode", "o6_endCutscene",
	"o6_cutscene", "o6_invalid", "o6_freezeUnfreeze", "o80_cursorCommand",
	"o6_breakHere", "o6_ifClassOfIs", "o6_setClass", "o6_getState",
	"o80_setState", "o6_setOwner", "o6_getOwner", "o6_jump",
	"o70_startSound", "o6_stopSound", "o6_invalid", "o6_stopObjectScript",
	"o6_panCameraTo", "o6_actorFollowCamera", "o6_setCameraAt", "o6_loadRoom",
	"o6_stopScript", "o6_walkActorToObj", "o6_walkActorTo", "o6_putActorAtXY",
	"o6_putActorAtObject", "o6_faceActor", "o6_animateActor", "o6_doSentence",
	"o70_pickupObject", "o6_loadRoomWithEgo", "o6_invalid", "o6_getRandomNumber",
	"o6_getRandomNumberRange", "o6_invalid", "o6_getActorMoving", "o6_isScriptRunning",
	"o70_getActorRoom", "o6_getObjectX", "o6_getObjectY", "o6_getObjectOldDir",
	"o6_getActorWalkBox", "o6_getActorCostume", "o6_findInventory", "o6_getInventoryCount",
	"o90_getPaletteData", "o6_beginOverride", "o6_endOverride", "o6_setObjectName",
	"o6_isSoundRunning", "o6_setBoxFlags", "o6_invalid", "o70_resourceRoutines",
	"o72_roomOps", "o72_actorOps", "o90_paletteOps", "o6_getActorFromXY",
	"o72_findObject", "o6_pseudoRoom", "o6_getActorElevation", "o6_getVerbEntrypoint",
	"o72_arrayOps", "o90_fontUnk", "o6_drawBox", "o6_pop",
	"o6_getActorWidth", "o60_wait", "o6_getActorScaleX", "o90_getActorAnimProgress",
	"o80_drawWizPolygon", "o6_isAnyOf", "o72_systemOps", "o6_isActorInBox",
	"o6_delay", "o6_delaySeconds", "o6_delayMinutes", "o6_stopSentence",
	"o6_printLine", "o6_printText", "o6_printDebug", "o6_printSystem",
	"o6_printActor", "o6_printEgo", "o72_talkActor", "o72_talkEgo",
	"o72_dimArray", "o6_stopObjectCode", "o6_startObjectQuick", "o6_startScriptQuick2",
	"o72_dim2dimArray", "o72_traceStatus", "o6_invalid", "o6_invalid",
	"o6_abs", "o6_distObjectObject", "o6_distObjectPt", "o6_distPtPt",
	"o90_kernelGetFunctions", "o90_kernelSetFunctions", "o6_delayFrames", "o6_pickOneOf",
	"o6_pickOneOfDefault", "o6_stampObject", "o72_drawWizImage", "o72_debugInput",
	"o6_getDateTime", "o6_stopTalking", "o6_getAnimateVariable", "o6_invalid",
	"o6_shuffle", "o72_jumpToScript", "o6_band", "o6_bor",
	"o6_isRoomScriptRunning", "o60_closeFile", "o72_openFile", "o72_readFile",
	"o72_writeFile", "o72_findAllObjects", "o72_deleteFile", "o72_rename",
	"o80_drawLine", "o72_getPixel", "o60_localizeArrayToScript", "o80_pickVarRandom",
	"o6_setBoxSet", "o6_invalid", "o6_invalid", "o6_invalid",
	"o6_invalid", "o70_seekFilePos", "o72_redimArray", "o60_readFilePos",
	"o70_copyString", "o70_getStringWidth", "o70_getStringLen", "o70_appendString",
	"o70_concatString", "o70_compareString", "o70_isResourceLoaded", "o72_readINI",
	"o72_writeINI", "o70_getStringLenForWidth", "o70_getCharIndexInString", "o6_invalid",
	"o72_getResourceSize", "o72_setFilePath", "o72_setWindowCaption", "o70_polygonOps",
	"o70_polygonHit", "o6_invalid", "o6_invalid", "o6_invalid",
};

// The HE 10.0 table, row by row.
const char *const kHE100Rows[256] = {
	"o100_actorOps", "o6_add", "o6_faceActor", "o90_sortArray",
	"o100_arrayOps", "o6_band", "o6_bor", "o6_breakHere",
	"o6_delayFrames", "o90_shl", "o90_shr", "o90_xor",
	"o6_setCameraAt", "o6_actorFollowCamera", "o6_loadRoom", "o6_panCameraTo",
	"o72_captureWizImage", "o100_jumpToScript", "o6_setClass", "o60_closeFile",
	"o6_loadRoomWithEgo", "o6_invalid", "o72_setFilePath", "o100_loadSBNG",
	"o6_cutscene", "o6_pop", "o72_traceStatus", "o6_wordVarDec",
	"o6_wordArrayDec", "o72_deleteFile", "o100_dim2dimArray", "o100_dimArray",
	"o6_div", "o6_animateActor", "o6_doSentence", "o6_drawBox",
	"o72_drawWizImage", "o80_drawWizPolygon", "o100_drawLine", "o100_drawObject",
	"o6_dup", "o90_dup_n", "o6_endCutscene", "o6_stopObjectCode",
	"o6_stopObjectCode", "o6_eq", "o100_floodFill", "o6_freezeUnfreeze",
	"o6_ge", "o6_getDateTime", "o100_setSpriteGroupInfo", "o6_gt",
	"o100_resourceRoutines", "o6_if", "o6_ifNot", "o100_wizImageOps",
	"o72_isAnyOf", "o6_wordVarInc", "o6_wordArrayInc", "o6_jump",
	"o90_kernelSetFunctions", "o6_land", "o6_le", "o60_localizeArrayToScript",
	"o6_wordArrayRead", "o6_wordArrayIndexedRead", "o6_lor", "o6_lt",
	"o90_mod", "o6_mul", "o6_neq", "o100_dim2dim2Array",
	"o6_setObjectName", "o100_redim2dimArray", "o6_not", "o6_invalid",
	"o6_beginOverride", "o6_endOverride", "o72_resetCutscene", "o6_setOwner",
	"o100_paletteOps", "o70_pickupObject", "o70_polygonOps", "o6_pop",
	"o6_printDebug", "o72_printWizImage", "o6_printLine", "o6_printSystem",
	"o6_printText", "o100_jumpToScriptUnk", "o100_startScriptUnk", "o6_pseudoRoom",
	"o6_pushByte", "o72_pushDWord", "o72_getScriptString", "o6_pushWord",
	"o6_pushWordVar", "o6_putActorAtObject", "o6_putActorAtXY", "o6_invalid",
	"o100_redimArray", "o72_rename", "o6_stopObjectCode", "o80_localizeArrayToRoom",
	"o100_roomOps", "o6_printActor", "o6_printEgo", "o72_talkActor",
	"o72_talkEgo", "o6_invalid", "o70_seekFilePos", "o6_setBoxFlags",
	"o6_invalid", "o6_setBoxSet", "o72_setWindowCaption", "o6_shuffle",
	"o6_delay", "o6_delayMinutes", "o6_delaySeconds", "o100_startSound",
	"o6_invalid", "o100_setSpriteInfo", "o6_stampObject", "o72_startObject",
	"o100_startScript", "o6_startScriptQuick", "o80_setState", "o6_stopObjectScript",
	"o6_stopScript", "o6_stopSentence", "o6_stopSound", "o6_stopTalking",
	"o6_writeWordVar", "o6_wordArrayWrite", "o6_wordArrayIndexedWrite", "o6_sub",
	"o100_systemOps", "o6_invalid", "o72_setTimer", "o100_cursorCommand",
	"o100_videoOps", "o100_wait", "o6_walkActorToObj", "o6_walkActorTo",
	"o100_writeFile", "o72_writeINI", "o80_writeConfigFile", "o6_abs",
	"o6_getActorWalkBox", "o6_getActorCostume", "o6_getActorElevation", "o6_getObjectOldDir",
	"o6_getActorMoving", "o90_getActorData", "o6_getActorRoom", "o6_getActorScaleX",
	"o6_getAnimateVariable", "o6_getActorWidth", "o6_getObjectX", "o6_getObjectY",
	"o90_atan2", "o90_getSegmentAngle", "o90_getActorAnimProgress", "o90_getDistanceBetweenPoints",
	"o6_ifClassOfIs", "o6_invalid", "o90_cond", "o90_cos",
	"o6_invalid", "o80_getFileSize", "o6_getActorFromXY", "o72_findAllObjects",
	"o90_findAllObjectsWithClassOf", "o6_invalid", "o6_findInventory", "o72_findObject",
	"o72_findObjectWithClassOf", "o70_polygonHit", "o90_getLinesIntersectionPoint", "o90_fontUnk",
	"o72_getNumFreeArrays", "o72_getArrayDimSize", "o100_isResourceLoaded", "o100_getResourceSize",
	"o100_getSpriteGroupInfo", "o6_invalid", "o100_getWizData", "o6_isActorInBox",
	"o6_isAnyOf", "o6_getInventoryCount", "o90_kernelGetFunctions", "o90_max",
	"o90_min", "o72_getObjectImageX", "o72_getObjectImageY", "o6_isRoomScriptRunning",
	"o90_getObjectData", "o72_openFile", "o90_getPolygonOverlap", "o6_getOwner",
	"o100_getPaletteData", "o6_pickOneOf", "o6_pickOneOfDefault", "o80_pickVarRandom",
	"o72_getPixel", "o6_distObjectObject", "o6_distObjectPt", "o6_distPtPt",
	"o6_getRandomNumber", "o6_getRandomNumberRange", "o6_invalid", "o100_readFile",
	"o72_readINI", "o80_readConfigFile", "o6_isScriptRunning", "o90_sin",
	"o72_getSoundPosition", "o6_isSoundRunning", "o80_getSoundVar", "o100_getSpriteInfo",
	"o90_sqrt", "o6_startObjectQuick", "o6_startScriptQuick2", "o6_getState",
	"o70_compareString", "o70_copyString", "o70_appendString", "o70_concatString",
	"o70_getStringLen", "o70_getStringLenForWidth", "o80_stringToInt", "o70_getCharIndexInString",
	"o70_getStringWidth", "o60_readFilePos", "o72_getTimer", "o6_getVerbEntrypoint",
	"o100_getVideoData", "o6_invalid", "o6_invalid", "o6_invalid",
	"o6_invalid", "o6_invalid", "o6_invalid", "o6_invalid",
	"o6_invalid", "o6_invalid", "o6_invalid", "o6_invalid",
	"o6_invalid", "o6_invalid", "o6_invalid", "o6_invalid",
	"o6_invalid", "o6_invalid", "o6_invalid", "o6_invalid",
};

} // End of namespace he90_script

// The assertion is the only bound on b, which must stay inside the 256 rows. An unused byte gives
// the text "o6_invalid", not a null pointer.
const char *heTableRow(HETable table, unsigned b) {
	assert(b < 256);
	return (table == HETable::kHE90 ? he90_script::kHE90Rows : he90_script::kHE100Rows)[b];
}

// The search runs upwards from byte 0, so a name standing in several rows gives its lowest byte:
// "o6_pop" is at 0x1A and 0xA7 of the HE 9.0 table and comes out as 0x1A. A name must be in the
// table asked for: "o100_wait" is found for HE 10.0 but not for HE 9.0.
unsigned heTableOpcode(HETable table, const std::string &name) {
	// This name fills many rows and so stands for no single opcode. Without the check the search
	// would return the first unused byte, 0x05 for HE 9.0.
	assert(name != "o6_invalid");
	const char *const *rows = table == HETable::kHE90 ? he90_script::kHE90Rows : he90_script::kHE100Rows;
	for (unsigned b = 0; b < 256; b++)
		if (name == rows[b])
			return b;
	// A negated string literal is false, so reaching this line is a failure wherever assertions
	// are compiled in, and the text shows in its message.
	assert(!"no such handler in the table");
	return 0;
}

// The byte depends on the script's table: "o6_add" is written as 0x14 for HE 9.0 and as 0x01 for
// HE 10.0. Only the opcode goes out here, so operands that belong in the code must be added by the
// very next call.
HEScript &HEScript::ins(const std::string &handler) {
	ScriptAssembler::byte(heTableOpcode(_table, handler));
	return *this;
}

// The sub byte is written even when it is 0, so this form suits only handlers that read a byte
// after their opcode.
HEScript &HEScript::ins(const std::string &handler, unsigned sub) {
	ins(handler);
	ScriptAssembler::byte(sub);
	return *this;
}

// The ranges are tried from the narrowest up: 200 goes out as a byte, -1 and 256 as words, 40000
// as a double word because it is beyond the signed 16-bit limit of 32767.
HEScript &HEScript::push(int32_t value) {
	if (value >= 0 && value <= 255)
		return ins("o6_pushByte").byte((unsigned)value);
	// Converting a negative value to unsigned sets the upper 16 bits as well, so the mask keeps
	// just the operand's part: -2 becomes 0xFFFE.
	if (value >= -32768 && value <= 32767)
		return ins("o6_pushWord").word((unsigned)value & 0xFFFF);
	// HEScript wraps byte and word for chaining but not dword, so the base class writes the
	// operand and the script is returned separately.
	ins("o72_pushDWord");
	ScriptAssembler::dword((uint32_t)value);
	return *this;
}

// The count goes last and so ends on top of the stack, where a handler can take it before it knows
// how many items lie below. {5, 300} becomes pushes of 5, 300 and 2; an empty list is a single
// push of 0.
HEScript &HEScript::pushList(const std::vector<int32_t> &items) {
	for (int32_t v : items)
		push(v);
	return push((int32_t)items.size());
}

// The variable's number is a 16-bit operand in the code, not a stack value, so it does not go
// through push and its size never varies.
HEScript &HEScript::pushVar(unsigned var) {
	return ins("o6_pushWordVar").word(var);
}

// The value must have been pushed before this call; the code written here names only the
// destination.
HEScript &HEScript::setVar(unsigned var) {
	return ins("o6_writeWordVar").word(var);
}

// The opcode has to come before the operand that jumpTo writes for the target. For o6_if and
// o6_ifNot the condition must already be on the stack.
HEScript &HEScript::jump(const std::string &handler, const std::string &target) {
	ins(handler);
	ScriptAssembler::jumpTo(target);
	return *this;
}

// One pass over the objects feeds three places: the code blocks kept with the room, the images
// kept with its picture, and the index entries in game.objects. An empty list gives a plain room
// with an object count of 0.
void addHEObjectRoom(Game &game, int room, int width, int height, const std::vector<HERoomObject> &objects) {
	// The room's picture goes into a room image resource of its own below, a layout that starts
	// with HE 7.0.
	assert(game.heVersion() >= 70);
	std::string code, images;
	for (const HERoomObject &o : objects) {
		ObjectSpec spec;
		spec.number = o.number;
		spec.x = o.x;
		spec.y = o.y;
		spec.width = o.width;
		spec.height = o.height;
		// An object's images are all the same plain picture of its size, so a test can count or
		// select them but not tell them apart by their pixels. With a count of 0 the spec has no
		// images, yet objectCode and objectImage are still called for the object.
		for (int i = 0; i < o.images; i++)
			spec.images.push_back(imageBlock(kBigImage, encodePicture(Picture(o.width, o.height), 1)));
		// Code and images are built from the same spec and appended in the same order, so both
		// sequences follow the order of the objects vector.
		code += objectCode(6, spec);
		images += objectImage(6, spec);
		GlobalObject g;
		g.room = room;
		g.classes = o.classes;
		g.state = o.state;
		// The assignment replaces an entry already under this number. If two objects share one,
		// the index keeps the later object's room, classes and state, while the blocks of both are
		// in the room.
		game.objects[o.number] = g;
	}
	// The object count in the header must match the code blocks appended after it, so both come
	// from the same vector.
	game.addRoom(room, 1, roomHeader(6, width, height, (int)objects.size()) + code);
	// From HE 7.1 on the room picture is a BMAP; code 150 fills it with one colour.
	const std::string picture = game.heVersion() >= 71 ? bmapBlock(Picture(width, height), 150)
	                                                   : imageBlock(kBigImage, encodePicture(Picture(width, height), 1));
	// The resource is filed under the room's own number, which ties the picture to the room added
	// above. The object images sit inside RMIM after the IM00 block, not in blocks of their own
	// beside it.
	game.addResource(kRoomImageResource, room, room,
	                 block("RMIM", block("RMIH", le16(0)) + block("IM00", picture) + images));
}

} // End of namespace ScummTestData
