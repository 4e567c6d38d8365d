// The program's version texts, fixed when it is built.
#ifndef COMMON_VERSION_H
#define COMMON_VERSION_H

// "0.4.2Qel": stored as "versioninfo" in the application domain.
extern const char *const gVersionText;
// Program name, edition, version, build date and time: the window caption and the
// first line of the --version output.
extern const char *const gFullVersionText;
// The optional libraries built in, each followed by a blank.
extern const char *const gFeaturesText;

#endif
