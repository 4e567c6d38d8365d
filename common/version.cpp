// The program's version texts, fixed when it is built.
#include "common/version.h"

const char *const gVersionText = "0.4.2Qel";
const char *const gFullVersionText = "Pellmar Qel. 0.4.2 (" __DATE__ " " __TIME__ ")";
const char *const gFeaturesText = "Tremor MP3 zLib ";
