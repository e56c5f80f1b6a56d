/*
 * StringArrayPlugin: adds the class StringArray to its host, a growable list of host strings
 * with a read cursor, insertion and removal anywhere, resizing, exchange, item access, a
 * quicksort through the host's string comparison, a linear search and a bulk append from any
 * IStringIterator (which StringArray implements too).
 *
 * The library exports only VellPluginMain and reaches its host only through the functions the
 * resolver hands it. The list stores references to host strings and never reads characters.
 */
#include "VellPluginInterface.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT void VellPluginMain(VellResolver resolver);

/* What the host handed us. */
static VellResolver gResolver;
/* PluginEntry registers the class only when all three of these were found. */
static VellLockStringProc ELockString;
static VellUnlockStringProc EUnlockString;
static VellStringStrCompareProc EStringComp;
/* Looked up when first needed, kept once found. */
static VellGetVlVersionProc gGetVlVersion;
static VellPluginRegisterClassProc gRegisterClass;
static VellLoadObjectMethodProc gLoadObjectMethod;

/* A tentative definition: dataOf needs the record before the routines that its initializer names
   have been defined. */
static VellClassRecord gClass;

/* ---- Host services ------------------------------------------------------------------------ */

static VellProc resolve(const char *name) { return gResolver ? gResolver(name) : NULL; }

/* Does nothing for NULL, which is a valid item: Resize fills new slots with it. Each stored slot
   owns one lock, taken here and given back through unlockString. */
static void lockString(VellString *s) {
    if (ELockString && s) ELockString(s);
}

static void unlockString(VellString *s) {
    if (EUnlockString && s) EUnlockString(s);
}

/* The host comparison reduced to its sign, so any host result is -1, 0 or 1 here. */
static int compareStrings(VellString *a, VellString *b) {
    /* EStringComp is not tested here, so callers must do it first, as StringArraySort and
       StringArrayIndexOf do. Letter case is ignored, which makes "a" and "A" equal for both. */
    int32_t r = EStringComp(a, b, VELL_COMPARE_IGNORING_CASE);
    /* A result of -7 gives 0 - 1 = -1, and 5 gives 1 - 0 = 1. InternalSort compares this sign with
       its order for equality, so a raw host result would not do. */
    return (r > 0) - (r < 0);
}

/* Without the host's version function the answer is 0.0, which PluginEntry treats as a host too
   old for the class. */
static double hostVersion(void) {
    if (!gGetVlVersion) gGetVlVersion = (VellGetVlVersionProc)resolve(VELL_GET_VL_VERSION_NAME);
    return gGetVlVersion ? gGetVlVersion() : 0.0;
}

static VellLoadObjectMethodProc loadObjectMethod(void) {
    if (!gLoadObjectMethod)
        gLoadObjectMethod = (VellLoadObjectMethodProc)resolve(VELL_LOAD_OBJECT_METHOD_NAME);
    return gLoadObjectMethod;
}

/* The list's data lies inside the host object, dataOffset bytes from its start. The offset is read
   from the registered record at each call, not cached. */
static StringArrayStruct *dataOf(VellObject *obj) {
    return obj ? (StringArrayStruct *)((char *)obj + gClass.dataOffset) : NULL;
}

static int isIndex(const StringArrayStruct *sa, int32_t n) { return n >= 0 && n < sa->itemCount; }

/* ---- The block ---------------------------------------------------------------------------- */

/* Resizes the block to room for `slots` references; on failure the old block stays. */
static int resizeBlock(StringArrayStruct *sa, int64_t slots) {
    /* realloc with a size of 0 may free the block and return NULL, which would look like a
       failure, so one slot is the minimum. */
    if (slots < 1) slots = 1;
    if ((uint64_t)slots > SIZE_MAX / sizeof(VellString *)) return 0;
    /* The result goes to a local first: a failed realloc returns NULL but leaves the old block
       valid, and sa->items must keep pointing to it. The caller sets capacity, since Resize and
       ensureRoom record it differently. */
    VellString **block = realloc(sa->items, (size_t)slots * sizeof(VellString *));
    if (!block) return 0;
    sa->items = block;
    return 1;
}

/* Makes room for one more item in a full list: capacity grows by growRate. */
static int ensureRoom(StringArrayStruct *sa) {
    if (sa->itemCount < sa->capacity) return 1;
    /* With the default growRate of 40 the first append makes room for 40 items and the 41st for
       80. After Resize(3) the next append makes room for 43. */
    int64_t step = sa->growRate < 1 ? 1 : sa->growRate;
    int64_t newCapacity = (int64_t)sa->capacity + step;
    /* The sum is 64-bit, so it cannot overflow before this cap. A full list already at INT32_MAX
       gains nothing from it, and the next line then reports failure. */
    if (newCapacity > INT32_MAX) newCapacity = INT32_MAX;
    if (newCapacity <= sa->itemCount) return 0;
    if (!resizeBlock(sa, newCapacity)) return 0;
    sa->capacity = (int32_t)newCapacity;
    return 1;
}

/* Stores the item and takes the list's own lock on it; the caller's lock stays the caller's. When
   no room can be made the list is left unchanged and nothing is locked. */
static void appendItem(StringArrayStruct *sa, VellString *item) {
    if (!ensureRoom(sa)) return;
    sa->items[sa->itemCount] = item;
    lockString(item);
    sa->itemCount++;
}

/* ---- Routines ----------------------------------------------------------------------------- */

/* Init routine: runs when the host creates the object, before the chosen constructor. */
static void StringArrayConstructor(VellObject *obj) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa) return;
    sa->itemCount = 0;
    /* One slot is allocated below but capacity stays 0, so the first append goes through
       ensureRoom. If malloc fails, items is NULL and realloc later allocates the block from
       scratch. */
    sa->capacity = 0;
    sa->growRate = 40;
    sa->cursor = 0;
    sa->items = malloc(sizeof(VellString *));
    if (sa->items) sa->items[0] = NULL;
}

/* Finalizer: gives back every stored string and frees the block. */
static void StringArrayDestructor(VellObject *obj) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa) return;
    for (int32_t k = 0; k < sa->itemCount; ++k) unlockString(sa->items[k]);
    free(sa->items);
    sa->items = NULL;
    sa->itemCount = 0;
    sa->capacity = 0;
}

/* Nothing is left to do, as the init routine has already set the defaults, growRate 40 among them. */
static void StringArrayConstructor2(VellObject *obj) { (void)obj; }

static void StringArrayConstructor3(VellObject *obj, int32_t growRate) {
    StringArrayStruct *sa = dataOf(obj);
    if (sa) sa->growRate = growRate < 1 ? 1 : growRate;
}

static void StringArrayAppend(VellObject *obj, VellString *item) {
    StringArrayStruct *sa = dataOf(obj);
    if (sa) appendItem(sa, item);
}

/* A position at or past the end appends, and a negative one is ignored. */
static void StringArrayInsert(VellObject *obj, int32_t where, VellString *item) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa || where < 0) return;
    if (where >= sa->itemCount) {
        appendItem(sa, item);
        return;
    }
    if (!ensureRoom(sa)) return;
    /* Runs from the end down so that no reference is overwritten before it has been copied.
       Inserting at 1 into three items moves 2 to 3, then 1 to 2, and frees slot 1. The references
       only move, so their locks stay as they are. */
    for (int32_t k = sa->itemCount; k > where; --k) sa->items[k] = sa->items[k - 1];
    sa->items[where] = item;
    lockString(item);
    sa->itemCount++;
}

static void StringArrayRemove(VellObject *obj, int32_t where, int32_t count) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa || !isIndex(sa, where) || count <= 0) return;
    /* Written as a subtraction because where + count could overflow. With 5 items, where 3 and
       count 10, the count becomes 2; after this, where + count is at most itemCount. */
    if (count > sa->itemCount - where) count = sa->itemCount - where;
    for (int32_t k = where; k < where + count; ++k) unlockString(sa->items[k]);
    /* Closes the gap from the front, so each reference is read before its slot is reused. The
       capacity stays, and the slots past the new count hold stale references that must not be
       unlocked again. */
    for (int32_t k = where + count; k < sa->itemCount; ++k) sa->items[k - count] = sa->items[k];
    sa->itemCount -= count;
}

static void StringArrayRemoveOne(VellObject *obj, int32_t where) {
    StringArrayRemove(obj, where, 1);
}

/* Sets the count exactly: surplus strings are unlocked, and new slots become NULL items that count
   as items. With 5 items, Resize(2) unlocks items 2 to 4 and asks for a block of 3 slots. */
static void StringArrayResize(VellObject *obj, int32_t newCount) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa) return;
    if (newCount < 0) newCount = 0;
    if (sa->itemCount > newCount) {
        for (int32_t k = newCount; k < sa->itemCount; ++k) unlockString(sa->items[k]);
        /* A block that cannot shrink is still big enough. */
        resizeBlock(sa, (int64_t)newCount + 1);
    } else if (sa->itemCount < newCount) {
        /* If the block cannot grow, the list keeps its old count and capacity. */
        if (!resizeBlock(sa, (int64_t)newCount + 1)) return;
        for (int32_t k = sa->itemCount; k < newCount; ++k) sa->items[k] = NULL;
    }
    sa->itemCount = newCount;
    /* Also recorded when the block failed to shrink: capacity may be smaller than the real block,
       but must never be larger. */
    sa->capacity = newCount;
}

static void StringArraySwap(VellObject *obj, int32_t elementA, int32_t elementB) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa || !isIndex(sa, elementA) || !isIndex(sa, elementB)) return;
    VellString *t = sa->items[elementA];
    sa->items[elementA] = sa->items[elementB];
    sa->items[elementB] = t;
}

/* The returned string carries a lock of its own, which the receiver has to give back;
   StringArrayAddItems does so for the strings it fetches. An index out of range gives NULL, just
   as an empty item does. */
static VellString *StringArrayGetAt(VellObject *obj, int32_t n) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa || !isIndex(sa, n)) return NULL;
    lockString(sa->items[n]);
    return sa->items[n];
}

static void StringArraySetAt(VellObject *obj, int32_t n, VellString *value) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa || !isIndex(sa, n)) return;
    /* Locks the new string before unlocking the old one. When both are the same string, the other
       order could drop its last lock and release it while it is being stored. */
    lockString(value);
    unlockString(sa->items[n]);
    sa->items[n] = value;
}

/*
 * Quicksort of items lo..hi; order is -1 for ascending, 1 for descending. The scans stop at the
 * bounds, so a host that compares inconsistently cannot move them outside lo..hi, and the call
 * recurses into the smaller part and loops over the larger one.
 */
static void InternalSort(StringArrayStruct *sa, int order, int32_t lo, int32_t hi) {
    VellString **items = sa->items;
    while (lo < hi) {
        /* The sum is 64-bit because lo + hi can exceed INT32_MAX in a very long list. Ascending C,
           A, B takes A as pivot and swaps it with C, giving A, C, B with i = 1 and j = 0; the loop
           then sorts 1..2 into B, C. */
        VellString *pivot = items[(int32_t)(((int64_t)lo + hi) / 2)];
        int32_t i = lo;
        int32_t j = hi;
        while (i <= j) {
            while (i < hi && compareStrings(items[i], pivot) == order) ++i;
            while (j > lo && compareStrings(pivot, items[j]) == order) --j;
            if (i > j) break;
            if (i != j) {
                VellString *t = items[i];
                items[i] = items[j];
                items[j] = t;
            }
            /* Both indexes step past the pair even when the items equal the pivot; without this, a
               run of equal strings would loop forever. */
            ++i;
            --j;
        }
        /* Recursing into the smaller part halves the range at least, so the depth stays near the
           base-2 logarithm of the count, even for input that splits badly. */
        if (j - lo < hi - i) {
            if (lo < j) InternalSort(sa, order, lo, j);
            lo = i;
        } else {
            if (i < hi) InternalSort(sa, order, i, hi);
            hi = j;
        }
    }
}

/* Equal strings, including those that differ only in case, may change their relative order.
   Without a host comparison the list stays as it is. */
static void StringArraySort(VellObject *obj, bool ascending) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa || !EStringComp || sa->itemCount < 2) return;
    InternalSort(sa, ascending ? -1 : 1, 0, sa->itemCount - 1);
}

/* Removing or resizing does not move the cursor, so it can lie past the end; isIndex then makes
   this false. */
static bool StringArrayHasNext(VellObject *obj) {
    StringArrayStruct *sa = dataOf(obj);
    return sa && isIndex(sa, sa->cursor);
}

static VellString *StringArrayPeekNext(VellObject *obj) {
    StringArrayStruct *sa = dataOf(obj);
    return sa ? StringArrayGetAt(obj, sa->cursor) : NULL;
}

static VellString *StringArrayNext(VellObject *obj) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa || !isIndex(sa, sa->cursor)) return NULL;
    /* The item at the old cursor is returned, locked by StringArrayGetAt, and the cursor moves on
       by one. StringArrayPeekNext does the same without moving it. */
    return StringArrayGetAt(obj, sa->cursor++);
}

static void StringArrayMoveFirst(VellObject *obj) {
    StringArrayStruct *sa = dataOf(obj);
    if (sa) sa->cursor = 0;
}

/*
 * Appends what the iterator still yields from its current position. The list itself as the
 * iterator appends its items from its cursor to its count at the call, once.
 */
static void StringArrayAddItems(VellObject *obj, VellObject *iter) {
    StringArrayStruct *sa = dataOf(obj);
    VellLoadObjectMethodProc load = loadObjectMethod();
    if (!sa || !iter || !load) return;
    typedef bool (*HasNextProc)(VellObject *);
    typedef VellString *(*GetNextProc)(VellObject *);
    /* The methods are looked up on the iterator object by their declarations, so any class that
       offers both can be read. StringArray's own entries in gMethods use the same two texts. */
    HasNextProc hasNext = (HasNextProc)load(iter, "HasNext() as Boolean");
    GetNextProc getNext = (GetNextProc)load(iter, "GetNext() as String");
    if (!hasNext || !getNext) return;
    const int self = iter == obj;
    /* Taken before anything is appended: a list that reads itself grows with each item, so HasNext
       alone would never end. With 3 items and the cursor at 1, items 1 and 2 are appended, leaving
       5 items and the cursor at 3. */
    const int32_t end = sa->itemCount;
    while ((!self || sa->cursor < end) && hasNext(iter)) {
        VellString *s = getNext(iter);
        appendItem(sa, s);
        /* Gives back the lock that came with the string from GetNext; the stored item keeps the
           one appendItem took. */
        unlockString(s);
    }
}

static int32_t StringArray_GetCount(VellObject *obj) {
    StringArrayStruct *sa = dataOf(obj);
    return sa ? sa->itemCount : 0;
}

/* Returns the first match from the front, ignoring letter case, or -1 when there is none or the
   host has no comparison. */
static int32_t StringArrayIndexOf(VellObject *obj, VellString *item) {
    StringArrayStruct *sa = dataOf(obj);
    if (!sa || !EStringComp) return -1;
    for (int32_t k = 0; k < sa->itemCount; ++k)
        if (compareStrings(sa->items[k], item) == 0) return k;
    return -1;
}

/* ---- Registration ------------------------------------------------------------------------- */

#define ROUTINE(f) ((VellProc)(f))
#define FLAGS VELL_METHOD_FLAG_STANDARD

/* The shipped count is a prefix of gMethods: its first 17 entries go to each accepted host, and
   the last three, the operators, only to hosts that get the full count. */
enum { kShippedMethodCount = 17, kAllMethodCount = 20 };

/* The order matters, because a host is given the first methodCount entries: a method added before
   the operators needs both counts raised. Item is the one entry with a setter beside its getter. */
static const VellMethodEntry gMethods[kAllMethodCount] = {
    {ROUTINE(StringArrayConstructor2), NULL, "Constructor()", FLAGS},
    {ROUTINE(StringArrayConstructor3), NULL, "Constructor(growRate as Integer)", FLAGS},
    {ROUTINE(StringArrayAppend), NULL, "Append(item as String)", FLAGS},
    {ROUTINE(StringArrayInsert), NULL, "Insert(where as Integer,item as String)", FLAGS},
    {ROUTINE(StringArrayRemoveOne), NULL, "Remove(where as Integer)", FLAGS},
    {ROUTINE(StringArrayRemove), NULL, "Remove(where as Integer,count as Integer)", FLAGS},
    {ROUTINE(StringArrayResize), NULL, "Resize(newCount as Integer)", FLAGS},
    {ROUTINE(StringArraySwap), NULL, "Swap(elementA as Integer,elementB as Integer)", FLAGS},
    {ROUTINE(StringArrayGetAt), ROUTINE(StringArraySetAt), "Item(n as Integer) as String", FLAGS},
    {ROUTINE(StringArraySort), NULL, "Sort(ascending as Boolean)", FLAGS},
    {ROUTINE(StringArrayHasNext), NULL, "HasNext() as Boolean", FLAGS},
    {ROUTINE(StringArrayNext), NULL, "GetNext() as String", FLAGS},
    {ROUTINE(StringArrayMoveFirst), NULL, "MoveFirst()", FLAGS},
    {ROUTINE(StringArrayAddItems), NULL, "AddItems(iter as IStringIterator)", FLAGS},
    {ROUTINE(StringArray_GetCount), NULL, "Count() as Integer", FLAGS},
    {ROUTINE(StringArrayPeekNext), NULL, "PeekNext() as String", FLAGS},
    {ROUTINE(StringArrayIndexOf), NULL, "IndexOf(item as String) as Integer", FLAGS},
    {ROUTINE(StringArrayGetAt), NULL, "Operator_Subscript(index as Integer) as String", FLAGS},
    {ROUTINE(StringArraySetAt), NULL,
     "Operator_Subscript(index as Integer,assigns value as String)", FLAGS},
    {ROUTINE(StringArrayResize), NULL, "Operator_Redim(newSize as Integer)", FLAGS},
};

/* The older three-word entries for hosts below 5.9. */
static VellMethodEntryOld gOldMethods[kAllMethodCount];

/* Static because the host is handed its address. PluginEntry sets methods, methodCount and flags
   again for the host's version before registering it. */
static VellClassRecord gClass = {
    .version = VELL_CLASS_RECORD_VERSION,
    .name = "StringArray",
    .superName = NULL,
    .dataSize = sizeof(StringArrayStruct),
    .dataOffset = 0,
    .initRoutine = ROUTINE(StringArrayConstructor),
    .finalizer = ROUTINE(StringArrayDestructor),
    .methods = gMethods,
    .methodCount = kShippedMethodCount,
    .interfaces = "IStringIterator",
    .flags = 0,
};

/* Finds the required services, fits the class record to the host's version and registers it. Each
   early return leaves the class unregistered. */
static void PluginEntry(void) {
    ELockString = (VellLockStringProc)resolve(VELL_LOCK_STRING_NAME);
    EUnlockString = (VellUnlockStringProc)resolve(VELL_UNLOCK_STRING_NAME);
    EStringComp = (VellStringStrCompareProc)resolve(VELL_STRING_STR_COMPARE_NAME);
    if (!ELockString || !EUnlockString || !EStringComp) return;

    const double version = hostVersion();
    if (version < 5.5) return;
    gClass.methodCount =
        (version >= 2010.04 || version == 100.0) ? kAllMethodCount : kShippedMethodCount;
    gClass.flags |= VELL_CLASS_FLAG_STANDARD;
    /* Set again on each load, since an earlier load may have left the record pointing to
       gOldMethods. */
    gClass.methods = gMethods;
    if (version < 5.9) {
        /* Copies all but the flags, which the older entries lack. The entries must outlive this
           call, as the record keeps pointing to them. */
        for (uint32_t k = 0; k < gClass.methodCount; ++k) {
            gOldMethods[k].routine = gMethods[k].routine;
            gOldMethods[k].setter = gMethods[k].setter;
            gOldMethods[k].declaration = gMethods[k].declaration;
        }
        gClass.methods = gOldMethods;
    }

    if (!gRegisterClass)
        gRegisterClass = (VellPluginRegisterClassProc)resolve(VELL_PLUGIN_REGISTER_CLASS_NAME);
    if (gRegisterClass) gRegisterClass(&gClass);
}

EXPORT void VellPluginMain(VellResolver resolver) {
    /* A new load starts from what this host offers. */
    gResolver = resolver;
    /* Pointers kept from an earlier load would bypass the new resolver, because the lookups skip a
       pointer that is already set. */
    gGetVlVersion = NULL;
    gRegisterClass = NULL;
    gLoadObjectMethod = NULL;

    VellRegisterPluginVersionProc registerVersion =
        (VellRegisterPluginVersionProc)resolve(VELL_REGISTER_PLUGIN_VERSION_NAME);
    /* A host that cannot take the interface version gets no class. Otherwise the version is
       announced first and the class registered after it. */
    if (!registerVersion) return;
    registerVersion(VELL_PLUGIN_INTERFACE_VERSION);
    PluginEntry();
}
