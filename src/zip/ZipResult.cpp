/*
 * Turns result codes into their fixed text and keeps the latest result for the whole process.
 * ZipResultText scans a table of code and text pairs. RecordZipResult stores a result in one
 * atomic and hands the same value back, so reader code can write return RecordZipResult(x) in one
 * step. LastZipResult reads that atomic, so it reports whichever thread stored last.
 */
#include <atomic>

#include "zip/ZipLastResult.h"
#include "zip/ZipReader.h"

namespace settings {

namespace {

struct ResultText {
    ZipResult result;
    const char* text;
};

// Each code appears once, so the linear scan in ZipResultText returns that code's text on the
// first match.
constexpr ResultText ResultTexts[] = {
    {ZipOk, "Success"},
    {ZipDuplicateHandle, "Culdn't duplicate handle"},
    {ZipCreateOpenFile, "Couldn't create/open file"},
    {ZipAllocateMemory, "Failed to allocate memory"},
    {ZipWriteFile, "Error writing to file"},
    {ZipNotFound, "File not found in the zipfile"},
    {ZipMoreData, "Still more data to unzip"},
    {ZipCorrupt, "Zipfile is corrupt or not a zipfile"},
    {ZipReadFile, "Error reading file"},
    {ZipBadArguments, "Caller: faulty arguments"},
    {ZipNotMemory, "Caller: can only get memory of a memory zipfile"},
    {ZipMemorySize, "Caller: not enough space allocated for memory zipfile"},
    {ZipPreviousError, "Caller: there was a previous error"},
    {ZipAlreadyEnded, "Caller: additions to the zip have already been ended"},
    {ZipSizeWrong, "Zip-bug: the anticipated size turned out wrong"},
    {ZipPartiallyUnzipped, "Caller: the file had already been partially unzipped"},
    {ZipMixedUse, "Caller: mixing creation and opening of zip"},
    {ZipNotInitialised, "Zip-bug: internal initialisation not completed"},
    {ZipSeekUnseekable, "Zip-bug: trying to seek the unseekable"},
    {ZipChangedMind, "Zip-bug: tried to change mind, but not allowed"},
    {ZipFlationError, "Zip-bug: an internal error during flation"},
};

// Starts as ZipOk, so LastZipResult gives 0 before any operation has recorded a result.
std::atomic<ZipResult> lastResult{ZipOk};

}  // namespace

// A value that is not in the table, such as 0x00000900 or a combination of two codes, falls
// through to the fallback text.
const char* ZipResultText(ZipResult result) {
    for (const ResultText& entry : ResultTexts) {
        if (entry.result == result) {
            return entry.text;
        }
    }
    return "unknown zip result code";
}

ZipResult LastZipResult() {
    return lastResult.load();
}

// Returns its argument unchanged, so a failure branch can record and return in one statement.
ZipResult RecordZipResult(ZipResult result) {
    lastResult.store(result);
    return result;
}

}  // namespace settings
