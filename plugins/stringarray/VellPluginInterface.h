/*
 * The interface between a plug-in and its host, as plain C.
 *
 * The host loads the plug-in library and calls its one exported entry, VellPluginMain, with a
 * resolver. The plug-in asks the resolver for the host functions it needs, each by name, and
 * registers its classes with the host by handing it a class record. The host binds the
 * registered routines by their declaration texts; the application never links the plug-in.
 *
 * Host strings and host objects are opaque to the plug-in: it stores and passes references.
 * A null string reference is the empty string.
 */
#ifndef QUILLARY_VELL_PLUGIN_INTERFACE_H
#define QUILLARY_VELL_PLUGIN_INTERFACE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A reference-counted host string (UTF-8 in our host). */
typedef struct VellString VellString;

/* A host object; a class's instance data lives at the class record's dataOffset inside it. */
typedef struct VellObject VellObject;

/* Any routine, as stored in records and returned by the resolver; cast to its real type. */
typedef void (*VellProc)(void);

/* Takes a host function's name and returns that function, or null when the host has none. */
typedef VellProc (*VellResolver)(const char *name);

/* The entry every plug-in exports. */
typedef void (*VellPluginMainProc)(VellResolver resolver);
#define VELL_PLUGIN_MAIN_NAME "VellPluginMain"

/* The interface version a plug-in of this header reports, and the class record version. */
#define VELL_PLUGIN_INTERFACE_VERSION 9
#define VELL_CLASS_RECORD_VERSION 9

/* Names and types of the host functions. */
#define VELL_REGISTER_PLUGIN_VERSION_NAME "RegisterPluginVersion"
#define VELL_GET_VL_VERSION_NAME "VellGetVlVersion"
#define VELL_PLUGIN_REGISTER_CLASS_NAME "PluginRegisterClass"
#define VELL_LOCK_STRING_NAME "VellLockString"
#define VELL_UNLOCK_STRING_NAME "VellUnlockString"
#define VELL_STRING_STR_COMPARE_NAME "StringStrCompare"
#define VELL_LOAD_OBJECT_METHOD_NAME "VellLoadObjectMethod"

struct VellClassRecord;

typedef void (*VellRegisterPluginVersionProc)(int32_t interfaceVersion);
/* The host's version number, such as 2010.04. */
typedef double (*VellGetVlVersionProc)(void);
typedef void (*VellPluginRegisterClassProc)(struct VellClassRecord *record);
/* Add or give back one reference; both do nothing for null. */
typedef void (*VellLockStringProc)(VellString *string);
typedef void (*VellUnlockStringProc)(VellString *string);
/* Returns -1, 0 or 1 as a orders before, equal to or after b; mode selects the rule. */
typedef int32_t (*VellStringStrCompareProc)(VellString *a, VellString *b, int32_t mode);
/* The routine implementing the method of that declaration for the object, or null. */
typedef VellProc (*VellLoadObjectMethodProc)(VellObject *object, const char *declaration);

/* The comparison mode plug-ins pass: case-insensitive. */
#define VELL_COMPARE_IGNORING_CASE 1

/* Method entry flag every method of ours carries, and the class flag that goes with it. */
#define VELL_METHOD_FLAG_STANDARD 4u
#define VELL_CLASS_FLAG_STANDARD 4u

/* A method entry: the routine, its assignment routine (or null) and the declaration text. */
typedef struct VellMethodEntry {
    VellProc routine;
    VellProc setter;
    const char *declaration;
    uint32_t flags;
} VellMethodEntry;

/* The older three-word method entry, which hosts below version 5.9 read. */
typedef struct VellMethodEntryOld {
    VellProc routine;
    VellProc setter;
    const char *declaration;
} VellMethodEntryOld;

/*
 * The class record a plug-in registers. The host reads `methods` as VellMethodEntry, or as
 * VellMethodEntryOld when the host's version is below 5.9. The host writes `dataOffset`: the
 * place of the instance data inside each object of the class.
 */
typedef struct VellClassRecord {
    uint32_t version;
    const char *name;
    const char *superName;
    uint32_t dataSize;
    uintptr_t dataOffset;
    VellProc initRoutine;     /* void (*)(VellObject *) */
    VellProc finalizer;       /* void (*)(VellObject *) */
    const void *properties;   /* unused by our plug-ins */
    uint32_t propertyCount;
    const void *methods;
    uint32_t methodCount;
    const void *events;       /* unused by our plug-ins */
    uint32_t eventCount;
    const void *constants;    /* unused by our plug-ins */
    uint32_t constantCount;
    const char *interfaces;   /* comma-separated interface names, or null */
    uint32_t flags;
} VellClassRecord;

/* The instance data of one StringArray. */
typedef struct StringArrayStruct {
    VellString **items;
    int32_t itemCount;
    int32_t capacity;
    int32_t growRate;
    int32_t cursor;
} StringArrayStruct;

#ifdef __cplusplus
}
#endif

#endif
