// Broken Sword 1: the game's objects in their 150 sections, and the texts by id.
#ifndef SWORD1_OBJECTMAN_H
#define SWORD1_OBJECTMAN_H

#include "common/types.h"
#include "sword1/sworddefs.h"

namespace Sword1 {

class ResMan;

class ObjectMan {
public:
	explicit ObjectMan(ResMan *resourceMan);
	// Closes the list of every section with a live count.
	~ObjectMan();

	// Live counts 0, then the always-open sections get 1 and their lists.
	void initialize();

	// The record of object id (section << 16 | index); a closed section, or an index or
	// record outside the section's list, ends the program.
	Object *fetchObject(uint32 id);
	uint32 fetchNoObjects(int section);
	// The walk route that follows a walking character's record; it must lie inside the list.
	Route fetchRoute(const Object *mega, uint32 id);
	bool sectionAlive(uint16 section);
	void megaEntering(uint16 section);
	void megaLeaving(uint16 section, int id);
	void closeSection(uint32 section);

	// Text textId (section << 16 | number) in the current language; the resource stays open
	// until unlockText.
	char *lockText(uint32 textId);
	void unlockText(uint32 textId);
	bool textLineExists(uint32 textId);
	uint32 lastTextNumber(int section);

	void saveLiveList(uint16 *dest);
	void loadLiveList(const uint16 *src);

	static const uint32 kSectionObjects[150];
	// The sections that are open all game long (the player's among them).
	static bool alwaysOpen(uint16 section);
	// The text resource of a section in a language (0 for none).
	static uint32 textResource(uint32 section, uint8 language);

private:
	void openSection(uint16 section);
	// The text resource's string for number, or null with warnings as lockText gives them.
	char *findText(byte *resource, uint32 textId);

	ResMan *_resMan;
	uint16 _liveList[kTotalSections];
	byte *_cptData[kTotalSections]; // the object list (past its resource head), null when closed
};

} // End of namespace Sword1

#endif
