/*
 * Holds every registry the suite is run with to the same status codes, lengths and output
 * parameters. SetUp makes one scratch key below HKCU and one below HKLM under a random name, the
 * tests work below these through reg(), and TearDown removes them with all they hold, so tests
 * running side by side do not meet. The helpers at the top take care of byte counts, closing NULs
 * and closing handles. Sort order and name limits are checked as Wine has them. In most calls a
 * length is both input and output, so the tests set it again before each call.
 */
#include "contract/registry_contract.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vorlane::contract {

using namespace platform;

namespace {

// The view test spells this path out again below Wow6432Node and cuts the leading "Software\\" off
// the scratch path, so a change here has to be made there too.
constexpr char kTestRoot[] = "Software\\VorlaneTest";

// The pointer borrows from the text and is good only while that text lives. No NUL is added; the
// length has to travel separately.
const std::uint8_t* Bytes(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Stores exactly the bytes of the view, so a NUL is written only if the view counts it: "" stores
// zero bytes and string_view("abc\0", 4) stores four.
Status Set(Registry& reg, RegHandle key, std::string_view name, std::uint32_t type,
           std::string_view bytes) {
    return reg.SetValue(key, name, type, Bytes(bytes), static_cast<std::uint32_t>(bytes.size()));
}

// A string value with its NUL, as programs store them.
Status SetText(Registry& reg, RegHandle key, std::string_view name, std::string_view text) {
    // The copy makes room for the NUL, which counts as data: "x" is stored as two bytes, and the
    // length checks in the tests expect that.
    std::string bytes(text);
    bytes.push_back('\0');
    return Set(reg, key, name, kRegSz, bytes);
}

// Makes missing levels on the way as well, so "Alpha\\Beta" gives two keys, and succeeds when the
// key is already there. The handle is closed at once, so a test that only needs the key to exist
// has nothing to clean up.
Status MakeKey(Registry& reg, RegHandle parent, std::string_view path) {
    RegHandle key = 0;
    const Status status = reg.CreateKey(parent, path, key);
    if (status == kOk) {
        reg.CloseKey(key);
    }
    return status;
}

// Walks the subkeys with a buffer of `buffer` characters; the names, then the status that ended
// the walk.
std::vector<std::string> SubkeysOf(Registry& reg, RegHandle key, Status& end,
                                   std::uint32_t buffer = 256) {
    std::vector<std::string> names;
    for (std::uint32_t index = 0;; ++index) {
        std::string name(buffer, '\0');
        // Goes in as the buffer size and comes back as the length of the name without its NUL.
        // Left over from the round before, it would shrink the buffer to the length of the last
        // name.
        std::uint32_t length = buffer;
        end = reg.EnumKey(key, index, name.data(), &length);
        // Any status but kOk ends the walk, kErrorMoreData included, so the list is complete only
        // if the caller finds kErrorNoMoreItems in `end`.
        if (end != kOk) {
            return names;
        }
        names.push_back(name.substr(0, length));
    }
}

}  // namespace

// GoogleTest makes this part of the test's name, so the param names must be unique and hold only
// letters, digits and underscores.
std::string RegistryContractName(const ::testing::TestParamInfo<RegistryContractParam>& info) {
    return info.param.name;
}

std::string ScratchKeyPath() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, and the plain word "test" stands in.
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "test";
    // Names of parameterised tests hold slashes, and a backslash would split the name into two key
    // levels. "Fake/RegistryContract.Opens/0" becomes "Fake.RegistryContract.Opens.0". The result
    // with its random tail must stay within the length limit of a single key name.
    for (char& c : name) {
        if (c == '/' || c == '\\') {
            c = '.';
        }
    }
    // The standard lets random_device be deterministic, so the clock is mixed in to keep two runs
    // apart. The number adds up to 20 digits to the name.
    std::random_device device;
    std::mt19937_64 random(
        device() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return std::string(kTestRoot) + "\\" + name + "-" + std::to_string(random());
}

// Deletes depth first, because DeleteKey refuses a key that still has subkeys. A path that cannot
// be opened gives back the status of the open, so a missing tree reports kErrorFileNotFound and
// changes nothing.
Status DeleteTree(Registry& registry, RegHandle parent, std::string_view path) {
    RegHandle key = 0;
    Status status = registry.OpenKeyEx(parent, path, kKeyAllAccess, key);
    if (status != kOk) {
        return status;
    }
    for (;;) {
        std::string name(1024, '\0');
        // Room for any name the registry takes: 256 UTF-16 units are at most 768 bytes of UTF-8,
        // plus the NUL.
        std::uint32_t length = 1024;
        // The index stays 0, since each deleted child moves the next one to the front. Counting up
        // while deleting would skip every other child.
        if (registry.EnumKey(key, 0, name.data(), &length) != kOk) {
            break;
        }
        name.resize(length);
        // A child that cannot be deleted stays at index 0, and going on would find it again
        // forever.
        if (DeleteTree(registry, key, name) != kOk) {
            break;
        }
    }
    // Closed before the delete, so that no handle to a deleted key is left open. If a child stayed
    // behind, the delete below fails, and its status stops the level above as well.
    registry.CloseKey(key);
    return registry.DeleteKey(parent, path);
}

void RegistryContract::SetUp() {
    registry_ = GetParam().make();
    scratchPath_ = ScratchKeyPath();
    // When an ASSERT fails here, GoogleTest skips the test body but still runs TearDown, which
    // therefore checks the registry and each handle before using them.
    ASSERT_EQ(reg().CreateKey(kHkeyCurrentUser, scratchPath_, scratch_), kOk);
    ASSERT_EQ(reg().CreateKey(kHkeyLocalMachine, scratchPath_, machineScratch_), kOk);
}

void RegistryContract::TearDown() {
    if (!registry_) {
        return;
    }
    for (const RegHandle root : {kHkeyCurrentUser, kHkeyLocalMachine}) {
        // A reference, so that the reset to 0 below reaches the member and the handle cannot be
        // closed twice.
        RegHandle& key = root == kHkeyCurrentUser ? scratch_ : machineScratch_;
        if (key != 0) {
            reg().CloseKey(key);
            key = 0;
        }
        // Works by path from the root, as the scratch handle is closed by now. The result is
        // dropped so that a failure under one root does not keep the other from being cleared.
        DeleteTree(reg(), root, scratchPath_);
        // Goes only when no other test still has its scratch key there.
        reg().DeleteKey(root, kTestRoot);
    }
}

TEST_P(RegistryContract, OpensPathsCaseInsensitivelyAndReportsMissingKeys) {
    ASSERT_EQ(MakeKey(reg(), scratch_, "Alpha\\Beta"), kOk);
    struct {
        const char* name;
        const char* path;
        Status status;
    } const kCases[] = {
        {"nested", "Alpha\\Beta", kOk},
        {"other letter case", "ALPHA\\beta", kOk},
        {"closing backslash", "Alpha\\", kOk},
        {"doubled backslash", "Alpha\\\\Beta", kOk},
        {"missing", "Gamma", kErrorFileNotFound},
        {"missing below missing", "Gamma\\Delta", kErrorFileNotFound},
        {"dots are plain names", "Alpha\\..", kErrorFileNotFound},
        {"leading backslash", "\\Alpha", kErrorBadPathname},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const bool ex : {false, true}) {
            // The value only has to be recognisable: a failed open that wrote anything, even 0,
            // would change it. It is set anew for each open, as a successful one overwrites it.
            RegHandle key = 0x5EED;
            const Status status = ex ? reg().OpenKeyEx(scratch_, c.path, kKeyQueryValue, key)
                                     : reg().OpenKey(scratch_, c.path, key);
            EXPECT_EQ(status, c.status);
            if (status == kOk) {
                EXPECT_NE(key, 0u);
                // Closing a root succeeds without closing anything, so a root handed back in place
                // of a new handle would otherwise pass the close check below.
                EXPECT_FALSE(IsPredefinedKey(key));
                EXPECT_EQ(reg().CloseKey(key), kOk);
            } else {
                EXPECT_EQ(key, 0x5EEDu) << "a failed open leaves the output alone";
            }
        }
    }
}

TEST_P(RegistryContract, EmptyPathReopensOrHandsBackTheKey) {
    // RegOpenKeyA gives back the very handle passed in, a root included.
    RegHandle same = 0;
    // `same` is not closed here: it is scratch_ itself, and closing it would take the handle away
    // from the rest of the test and from TearDown.
    ASSERT_EQ(reg().OpenKey(scratch_, "", same), kOk);
    EXPECT_EQ(same, scratch_);
    ASSERT_EQ(reg().OpenKey(kHkeyLocalMachine, "", same), kOk);
    EXPECT_EQ(same, kHkeyLocalMachine);

    // RegOpenKeyExA opens a second handle that closes on its own.
    RegHandle again = 0;
    // The value is written through the second handle and read through the first after the second
    // is closed, which shows that both reach one key and that the close ended only one of them.
    ASSERT_EQ(reg().OpenKeyEx(scratch_, "", kKeyAllAccess, again), kOk);
    EXPECT_NE(again, scratch_);
    EXPECT_EQ(SetText(reg(), again, "v", "x"), kOk);
    EXPECT_EQ(reg().CloseKey(again), kOk);
    std::uint32_t length = 0;
    EXPECT_EQ(reg().QueryValue(scratch_, "v", nullptr, nullptr, &length), kOk);
    EXPECT_EQ(length, 2u);
}

TEST_P(RegistryContract, QueryValueProbesSizeAndReadsIntoExactOrSmallBuffers) {
    const std::uint32_t seven = 7;
    // The four raw bytes of the number in the machine's own order; the registry port deals in
    // bytes and does not convert a DWORD.
    const std::string dword(reinterpret_cast<const char*>(&seven), 4);
    // The length is given because a view made from the bare literal would end at the first NUL and
    // hold only "ab".
    const std::string_view kBlob("ab\0c", 4);
    const std::string_view kEmbedded("ab\0cd\0", 6);
    ASSERT_EQ(Set(reg(), scratch_, "Text", kRegSz, std::string_view("abc\0", 4)), kOk);
    // Stored without even a NUL, so its size is 0, unlike a text set through SetText, which takes
    // at least one byte.
    ASSERT_EQ(Set(reg(), scratch_, "Empty", kRegSz, ""), kOk);
    ASSERT_EQ(Set(reg(), scratch_, "Number", kRegDword, dword), kOk);
    ASSERT_EQ(Set(reg(), scratch_, "Blob", kRegBinary, kBlob), kOk);
    ASSERT_EQ(Set(reg(), scratch_, "Embedded", kRegSz, kEmbedded), kOk);
    ASSERT_EQ(Set(reg(), scratch_, "Path", kRegExpandSz, std::string_view("%TEMP%\\x\0", 9)), kOk);
    ASSERT_EQ(SetText(reg(), scratch_, "", "default"), kOk);

    struct {
        const char* name;
        const char* value;
        std::uint32_t type;
        std::string_view data;
    } const kCases[] = {
        {"string", "Text", kRegSz, std::string_view("abc\0", 4)},
        {"other letter case", "TEXT", kRegSz, std::string_view("abc\0", 4)},
        {"empty string", "Empty", kRegSz, ""},
        {"dword", "Number", kRegDword, dword},
        {"binary", "Blob", kRegBinary, kBlob},
        {"embedded NUL is data", "Embedded", kRegSz, kEmbedded},
        {"expandable string is not expanded", "Path", kRegExpandSz,
         std::string_view("%TEMP%\\x\0", 9)},
        {"default value", "", kRegSz, std::string_view("default\0", 8)},
    };
    // Each value is read three ways: with no buffer to learn its size, with a buffer of exactly
    // that size, and with one a byte too small.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto size = static_cast<std::uint32_t>(c.data.size());
        std::uint32_t type = 99;
        std::uint32_t length = 0;
        ASSERT_EQ(reg().QueryValue(scratch_, c.value, &type, nullptr, &length), kOk);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(length, size);

        // Eight guard bytes follow the room that is offered, so a write past the data shows as a
        // changed 'Z'.
        std::string buffer(size + 8, 'Z');
        length = size;
        ASSERT_EQ(reg().QueryValue(scratch_, c.value, &type,
                                   reinterpret_cast<std::uint8_t*>(buffer.data()), &length),
                  kOk);
        EXPECT_EQ(length, size);
        EXPECT_EQ(buffer.substr(0, size), c.data);
        EXPECT_EQ(buffer.substr(size), std::string(8, 'Z')) << "nothing written past the data";

        // An empty value has no smaller buffer, and size - 1 would wrap round to 4294967295.
        if (size > 0) {
            // The string is as long as the data but one byte less is offered, so its last byte is
            // a guard. For "Text" 3 of 4 bytes are offered, and the call answers kErrorMoreData
            // with length 4.
            std::string small(size - 1, 'Z');
            small.push_back('Z');
            length = size - 1;
            EXPECT_EQ(reg().QueryValue(scratch_, c.value, &type,
                                       reinterpret_cast<std::uint8_t*>(small.data()), &length),
                      kErrorMoreData);
            EXPECT_EQ(length, size) << "the size needed";
            EXPECT_EQ(small, std::string(size, 'Z')) << "the buffer is left alone";
        }
    }

    std::uint32_t length = 0;
    EXPECT_EQ(reg().QueryValue(scratch_, "Missing", nullptr, nullptr, &length), kErrorFileNotFound);
    std::uint8_t byte = 0;
    // A buffer without a length is refused, as nothing says how big it is. With neither of the
    // two, as in the next query, asking for the type alone is fine.
    EXPECT_EQ(reg().QueryValue(scratch_, "Text", nullptr, &byte, nullptr), kErrorInvalidParameter);
    std::uint32_t type = 0;
    EXPECT_EQ(reg().QueryValue(scratch_, "Blob", &type, nullptr, nullptr), kOk);
    EXPECT_EQ(type, kRegBinary);
}

TEST_P(RegistryContract, EnumKeyWalksSortedNamesUntilNoMoreItems) {
    // Made out of order and in mixed case, so neither creation order nor a plain byte sort gives
    // the expected list. Folding to upper case would not either: it would put '[' and '_' behind
    // the letters and give A1, Ax, aZ, a[, a_, bx, _x.
    for (const char* name : {"_x", "bx", "Ax", "a_", "aZ", "a[", "A1"}) {
        ASSERT_EQ(MakeKey(reg(), scratch_, name), kOk);
    }
    Status end = kOk;
    // Sorted by lower-cased name, so '_' (0x5F) sorts before the letters.
    EXPECT_EQ(SubkeysOf(reg(), scratch_, end),
              (std::vector<std::string>{"_x", "A1", "a[", "a_", "Ax", "aZ", "bx"}));
    EXPECT_EQ(end, kErrorNoMoreItems);

    RegHandle empty = 0;
    // "Ax" exists already, so CreateKey just opens it. Having no subkeys is not an error of its
    // own: the first index already answers kErrorNoMoreItems.
    ASSERT_EQ(reg().CreateKey(scratch_, "Ax", empty), kOk);
    EXPECT_TRUE(SubkeysOf(reg(), empty, end).empty());
    EXPECT_EQ(end, kErrorNoMoreItems);
    EXPECT_EQ(reg().CloseKey(empty), kOk);
}

TEST_P(RegistryContract, EnumKeyNeedsRoomForTheNameAndItsNul) {
    const std::string longest(255, 'n');
    const std::string wineLongest(256, 'w');
    RegHandle key = 0;
    // A key of its own keeps the long name at index 0 and the walk below free of other names.
    ASSERT_EQ(reg().CreateKey(scratch_, "Names", key), kOk);
    ASSERT_EQ(MakeKey(reg(), key, longest), kOk);

    // Larger than any length passed in below, so a write beyond the stated size lands in the
    // string and is seen.
    std::string buffer(300, 'Z');
    // All 255 characters would fit, but not the NUL after them, so the call is refused.
    std::uint32_t length = 255;
    EXPECT_EQ(reg().EnumKey(key, 0, buffer.data(), &length), kErrorMoreData);
    // QueryValue reports the size needed, but EnumKey does not. A caller cannot learn from a
    // failed call how far to grow its buffer.
    EXPECT_EQ(length, 255u) << "the length is left alone";
    EXPECT_EQ(buffer, std::string(300, 'Z')) << "the buffer is left alone";

    length = 256;
    ASSERT_EQ(reg().EnumKey(key, 0, buffer.data(), &length), kOk);
    EXPECT_EQ(length, 255u);
    EXPECT_EQ(buffer.substr(0, 256), longest + '\0');

    // Wine, unlike Windows, takes one character more; longer names are refused.
    EXPECT_EQ(MakeKey(reg(), key, wineLongest), kOk);
    EXPECT_EQ(MakeKey(reg(), key, std::string(300, 'x')), kErrorInvalidParameter);
    Status end = kOk;
    // 257 is the 256 characters of the longer name and a NUL. With the default of 256 the walk
    // would stop at that name with kErrorMoreData.
    EXPECT_EQ(SubkeysOf(reg(), key, end, 257), (std::vector<std::string>{longest, wineLongest}));
    EXPECT_EQ(end, kErrorNoMoreItems);
    EXPECT_EQ(reg().CloseKey(key), kOk);
}

TEST_P(RegistryContract, PathsLongerThan260CharactersAreTakenWhole) {
    // The Unicode calls take a path of any length (the ANSI ones stop at 260 characters); only
    // each name in it is limited.
    const std::string first(200, 'a');
    // 200 + 1 + 60 + 1 + 100 = 362 characters in all, while each single name stays well below the
    // limit for names.
    const std::string longPath = first + "\\" + std::string(60, 'c') + "\\" + std::string(100, 'd');
    EXPECT_EQ(MakeKey(reg(), scratch_, longPath), kOk);
    RegHandle key = 0;
    ASSERT_EQ(reg().OpenKeyEx(scratch_, longPath, kKeyRead, key), kOk);
    EXPECT_EQ(reg().CloseKey(key), kOk);
    // The middle level, in other letter case and with a closing backslash: 200 + 1 + 60 + 1 = 262
    // characters, still above 260. A path cut short would name a key that does not exist.
    ASSERT_EQ(reg().OpenKeyEx(scratch_, first + "\\" + std::string(60, 'C') + "\\", kKeyRead, key),
              kOk);
    EXPECT_EQ(reg().CloseKey(key), kOk);
    // Takes away only the last key of the path; the two levels above it stay until TearDown.
    EXPECT_EQ(reg().DeleteKey(scratch_, longPath), kOk);
    // Here one name alone is too long, so this is refused for the name and not for the length of
    // the path.
    EXPECT_EQ(reg().DeleteKey(scratch_, std::string(261, 'x')), kErrorInvalidParameter);
}

TEST_P(RegistryContract, NamesHoldingNulAreRefusedAndTheShorterNameIsLeftAlone) {
    ASSERT_EQ(MakeKey(reg(), scratch_, "Keep"), kOk);
    ASSERT_EQ(SetText(reg(), scratch_, "Value", "kept"), kOk);
    // The lengths count past the NUL: 4 + 1 + 5 = 10 and 5 + 1 + 5 = 11. Handed on as C strings
    // the names would end at the NUL, and the deletes below would hit "Keep" and "Value".
    const std::string_view keyWithNul("Keep\0Other", 10);
    const std::string_view valueWithNul("Value\0Other", 11);

    // Three failing calls share this handle, and one check after them shows that none wrote to it.
    RegHandle key = 0x5EED;
    EXPECT_EQ(reg().OpenKey(scratch_, keyWithNul, key), kErrorInvalidParameter);
    EXPECT_EQ(reg().OpenKeyEx(scratch_, keyWithNul, kKeyRead, key), kErrorInvalidParameter);
    EXPECT_EQ(reg().CreateKey(scratch_, keyWithNul, key), kErrorInvalidParameter);
    EXPECT_EQ(key, 0x5EEDu);
    EXPECT_EQ(reg().DeleteKey(scratch_, keyWithNul), kErrorInvalidParameter);
    std::uint32_t length = 0;
    EXPECT_EQ(reg().QueryValue(scratch_, valueWithNul, nullptr, nullptr, &length),
              kErrorInvalidParameter);
    EXPECT_EQ(Set(reg(), scratch_, valueWithNul, kRegSz, std::string_view("new\0", 4)),
              kErrorInvalidParameter);
    EXPECT_EQ(reg().DeleteValue(scratch_, valueWithNul), kErrorInvalidParameter);

    EXPECT_EQ(reg().OpenKey(scratch_, "Keep", key), kOk) << "the shorter key is still there";
    EXPECT_EQ(reg().CloseKey(key), kOk);
    EXPECT_EQ(reg().QueryValue(scratch_, "Value", nullptr, nullptr, &length), kOk);
    // "kept" and its NUL make 5 bytes; the refused "new" would have left 4.
    EXPECT_EQ(length, 5u) << "the shorter value is unchanged";
    RegKeyInfo info;
    ASSERT_EQ(reg().QueryInfo(scratch_, info), kOk);
    // One subkey and one value are what the test made itself, so no refused call added an entry
    // under any name.
    EXPECT_EQ(info.subkeys, 1u);
    EXPECT_EQ(info.values, 1u);
}

TEST_P(RegistryContract, EnumValueGivesNamesTypesAndData) {
    const std::uint32_t seven = 7;
    ASSERT_EQ(SetText(reg(), scratch_, "zed", "z"), kOk);
    ASSERT_EQ(Set(reg(), scratch_, "Bin", kRegBinary, std::string_view("ab\0c", 4)), kOk);
    ASSERT_EQ(Set(reg(), scratch_, "alpha", kRegDword,
                  std::string_view(reinterpret_cast<const char*>(&seven), 4)),
              kOk);

    struct Seen {
        std::string name;
        std::uint32_t type;
        std::string data;
        // Lets EXPECT_EQ compare whole vectors, so a wrong order, type or byte fails as one
        // mismatch.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    Status end = kOk;
    for (std::uint32_t index = 0;; ++index) {
        char name[64] = {};
        // Both lengths are overwritten by each call, the name's without its NUL and the data's in
        // bytes, so they are set to the full buffer sizes in every round.
        std::uint32_t nameLength = sizeof name;
        std::uint32_t type = 0;
        std::uint8_t data[64] = {};
        std::uint32_t dataLength = sizeof data;
        end = reg().EnumValue(scratch_, index, name, &nameLength, &type, data, &dataLength);
        if (end != kOk) {
            break;
        }
        seen.push_back({std::string(name, nameLength), type,
                        std::string(reinterpret_cast<char*>(data), dataLength)});
    }
    EXPECT_EQ(end, kErrorNoMoreItems);
    // Sorted without regard to case, although the values were written in the order zed, Bin,
    // alpha. The index numbers used below rest on this order.
    const std::vector<Seen> expected = {
        {"alpha", kRegDword, std::string(reinterpret_cast<const char*>(&seven), 4)},
        {"Bin", kRegBinary, std::string("ab\0c", 4)},
        {"zed", kRegSz, std::string("z\0", 2)},
    };
    EXPECT_EQ(seen, expected);

    char name[8] = {};
    std::uint32_t nameLength = 5;  // "alpha" needs 6 with its NUL
    std::uint8_t data[8] = {};
    std::uint32_t dataLength = sizeof data;
    EXPECT_EQ(reg().EnumValue(scratch_, 0, name, &nameLength, nullptr, data, &dataLength),
              kErrorMoreData);

    nameLength = sizeof name;
    // Index 1 is "Bin" with 4 bytes of data. The name fits, so the short data buffer alone causes
    // the refusal, and the data length then says what is needed.
    dataLength = 1;
    EXPECT_EQ(reg().EnumValue(scratch_, 1, name, &nameLength, nullptr, data, &dataLength),
              kErrorMoreData);
    EXPECT_EQ(dataLength, 4u) << "the size needed";

    nameLength = sizeof name;
    dataLength = 0;
    std::uint32_t type = 0;
    // With no data buffer but a length, the call succeeds as a size query and still gives the name
    // and type. Index 2 is "zed", whose "z" and NUL make 2 bytes.
    ASSERT_EQ(reg().EnumValue(scratch_, 2, name, &nameLength, &type, nullptr, &dataLength), kOk);
    EXPECT_EQ(std::string(name, nameLength), "zed");
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(dataLength, 2u);
}

TEST_P(RegistryContract, QueryInfoCountsSubkeysAndValues) {
    ASSERT_EQ(MakeKey(reg(), scratch_, "Short"), kOk);
    // Makes two keys, of which only "LongerName" lies directly below the scratch key; "Below" must
    // not be counted.
    ASSERT_EQ(MakeKey(reg(), scratch_, "LongerName\\Below"), kOk);
    ASSERT_EQ(SetText(reg(), scratch_, "One", "1"), kOk);
    ASSERT_EQ(SetText(reg(), scratch_, "Second", "2"), kOk);
    ASSERT_EQ(SetText(reg(), scratch_, "Third", "3"), kOk);

    RegKeyInfo info;
    ASSERT_EQ(reg().QueryInfo(scratch_, info), kOk);
    EXPECT_EQ(info.subkeys, 2u) << "only the direct subkeys";
    // The length of "LongerName" without a NUL. The value name length below leaves it out in the
    // same way: "Second" gives 6.
    EXPECT_EQ(info.maxSubkeyLen, 10u);
    EXPECT_EQ(info.values, 3u);
    EXPECT_EQ(info.maxValueNameLen, 6u);
}

TEST_P(RegistryContract, AccessMaskDecidesWhatAHandleMayDo) {
    // Gives EnumKey something at index 0, so a refusal can only come from the access and not from
    // an empty key.
    ASSERT_EQ(MakeKey(reg(), scratch_, "Child"), kOk);
    struct {
        const char* name;
        std::uint32_t access;  // 0: RegOpenKeyA's default access
        Status query, enumKey, enumValue, set, remove;
    } const kCases[] = {
        {"query value", kKeyQueryValue, kOk, kErrorAccessDenied, kOk, kErrorAccessDenied,
         kErrorAccessDenied},
        {"enumerate subkeys", kKeyEnumerateSubKeys, kErrorAccessDenied, kOk, kErrorAccessDenied,
         kErrorAccessDenied, kErrorAccessDenied},
        {"read", kKeyRead, kOk, kOk, kOk, kErrorAccessDenied, kErrorAccessDenied},
        {"all access", kKeyAllAccess, kOk, kOk, kOk, kOk, kOk},
        {"read, write and create link", kKeyReadWriteLink, kOk, kOk, kOk, kOk, kOk},
        {"default", 0, kOk, kOk, kOk, kOk, kOk},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Written through the full-access handle in each round, because the rows that may delete
        // remove the value, and the next row's query would then answer kErrorFileNotFound.
        ASSERT_EQ(SetText(reg(), scratch_, "Value", "v"), kOk);
        RegHandle key = 0;
        ASSERT_EQ(c.access ? reg().OpenKeyEx(kHkeyCurrentUser, scratchPath_, c.access, key)
                           : reg().OpenKey(kHkeyCurrentUser, scratchPath_, key),
                  kOk);
        std::uint32_t length = 0;
        // The reads come before the set and the delete: after a permitted delete there would be
        // nothing left to query or enumerate.
        EXPECT_EQ(reg().QueryValue(key, "Value", nullptr, nullptr, &length), c.query);
        char name[32];
        std::uint32_t nameLength = sizeof name;
        EXPECT_EQ(reg().EnumKey(key, 0, name, &nameLength), c.enumKey);
        nameLength = sizeof name;
        EXPECT_EQ(reg().EnumValue(key, 0, name, &nameLength, nullptr, nullptr, nullptr),
                  c.enumValue);
        EXPECT_EQ(SetText(reg(), key, "Value", "w"), c.set);
        EXPECT_EQ(reg().DeleteValue(key, "Value"), c.remove);
        EXPECT_EQ(reg().CloseKey(key), kOk);
    }

    // A parent handle needs no right to open, create or delete below it.
    RegHandle parent = 0;
    ASSERT_EQ(reg().OpenKeyEx(kHkeyCurrentUser, scratchPath_, kKeyQueryValue, parent), kOk);
    RegHandle child = 0;
    // The rights asked for belong to the new handle and are checked against the child, so a handle
    // that may only query its own values can still give full access below it.
    EXPECT_EQ(reg().OpenKeyEx(parent, "Child", kKeyAllAccess, child), kOk);
    EXPECT_EQ(reg().CloseKey(child), kOk);
    EXPECT_EQ(MakeKey(reg(), parent, "Made"), kOk);
    EXPECT_EQ(reg().DeleteKey(parent, "Made"), kOk);
    EXPECT_EQ(reg().CloseKey(parent), kOk);
}

TEST_P(RegistryContract, DeleteKeyRemovesOnlyKeysWithoutSubkeys) {
    ASSERT_EQ(MakeKey(reg(), scratch_, "Parent\\Child"), kOk);
    EXPECT_EQ(reg().DeleteKey(scratch_, "Missing"), kErrorFileNotFound);
    // A refused delete leaves the whole branch as it was, which the open below confirms.
    // DeleteTree relies on this rule when it stops early.
    EXPECT_EQ(reg().DeleteKey(scratch_, "Parent"), kErrorAccessDenied);

    RegHandle key = 0;
    ASSERT_EQ(reg().OpenKey(scratch_, "Parent\\Child", key), kOk) << "still there";
    EXPECT_EQ(reg().CloseKey(key), kOk);

    // Only the last key of a path goes, so "Parent" is still there afterwards and, now without
    // subkeys, can be deleted itself. Letter case and a closing backslash make no difference, just
    // as in an open.
    EXPECT_EQ(reg().DeleteKey(scratch_, "PARENT\\child"), kOk);
    EXPECT_EQ(reg().OpenKey(scratch_, "Parent\\Child", key), kErrorFileNotFound);
    EXPECT_EQ(reg().DeleteKey(scratch_, "Parent\\"), kOk);
    EXPECT_EQ(reg().OpenKey(scratch_, "Parent", key), kErrorFileNotFound);

    // Works below HKLM too: Wine runs as an administrator.
    ASSERT_EQ(MakeKey(reg(), machineScratch_, "Entry"), kOk);
    EXPECT_EQ(reg().DeleteKey(kHkeyLocalMachine, scratchPath_ + "\\Entry"), kOk);
}

TEST_P(RegistryContract, HandleOfADeletedKeyAnswersKeyDeleted) {
    RegHandle key = 0;
    ASSERT_EQ(reg().CreateKey(scratch_, "Doomed", key), kOk);
    // An open handle does not hold up the delete. The key is gone at once, and the handle lives on
    // without a key.
    ASSERT_EQ(reg().DeleteKey(scratch_, "Doomed"), kOk);

    std::uint32_t length = 0;
    // The answer differs from the kErrorInvalidHandle of a closed handle, so a caller can tell a
    // key that vanished from a handle it misused.
    EXPECT_EQ(reg().QueryValue(key, "v", nullptr, nullptr, &length), kErrorKeyDeleted);
    EXPECT_EQ(SetText(reg(), key, "v", "x"), kErrorKeyDeleted);
    char name[16];
    std::uint32_t nameLength = sizeof name;
    EXPECT_EQ(reg().EnumKey(key, 0, name, &nameLength), kErrorKeyDeleted);
    RegKeyInfo info;
    EXPECT_EQ(reg().QueryInfo(key, info), kErrorKeyDeleted);
    RegHandle below = 0;
    // Neither making nor opening a key works below a deleted one, so CreateKey does not bring the
    // deleted key back.
    EXPECT_EQ(reg().CreateKey(key, "Below", below), kErrorKeyDeleted);
    EXPECT_EQ(reg().OpenKeyEx(key, "Below", kKeyRead, below), kErrorKeyDeleted);
    // The handle still has to be closed, and that succeeds; only the key behind it is gone.
    EXPECT_EQ(reg().CloseKey(key), kOk);
}

TEST_P(RegistryContract, ClosedOrUnknownHandlesAreInvalid) {
    RegHandle key = 0;
    ASSERT_EQ(reg().CreateKey(scratch_, "Child", key), kOk);
    EXPECT_EQ(reg().CloseKey(key), kOk);
    // No key may be opened between the two closes or before the query below. The number could be
    // given out again, and the second close would then hit the new key.
    EXPECT_EQ(reg().CloseKey(key), kErrorInvalidHandle);
    std::uint32_t length = 0;
    EXPECT_EQ(reg().QueryValue(key, "v", nullptr, nullptr, &length), kErrorInvalidHandle);

    EXPECT_EQ(reg().CloseKey(kHkeyCurrentUser), kOk) << "a root is never really closed";
    EXPECT_EQ(reg().CloseKey(kHkeyLocalMachine), kOk);
    // Shows that the root still works after its close, as the rest of the program uses the root
    // constants without ever opening them.
    EXPECT_EQ(reg().OpenKey(kHkeyCurrentUser, scratchPath_, key), kOk);
    EXPECT_EQ(reg().CloseKey(key), kOk);

    EXPECT_EQ(reg().CloseKey(0), kErrorInvalidHandle);
    // With 0 as the parent the handle is refused before the path matters, so this is
    // kErrorInvalidHandle and not kErrorFileNotFound.
    EXPECT_EQ(reg().OpenKeyEx(0, "Child", kKeyRead, key), kErrorInvalidHandle);
}

TEST_P(RegistryContract, SetValueReplacesAndDeleteValueRemoves) {
    ASSERT_EQ(SetText(reg(), scratch_, "Name", "first"), kOk);
    const std::uint32_t seven = 7;
    // Another letter case, type and size at once: a write replaces the old value as a whole, and
    // the query below finds kRegDword with 4 bytes where "first" and its NUL took 6.
    ASSERT_EQ(Set(reg(), scratch_, "NAME", kRegDword,
                  std::string_view(reinterpret_cast<const char*>(&seven), 4)),
              kOk);
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    ASSERT_EQ(reg().QueryValue(scratch_, "name", &type, nullptr, &length), kOk);
    EXPECT_EQ(type, kRegDword);
    EXPECT_EQ(length, 4u);
    RegKeyInfo info;
    ASSERT_EQ(reg().QueryInfo(scratch_, info), kOk);
    EXPECT_EQ(info.values, 1u) << "one value, whatever the letter case";

    EXPECT_EQ(reg().DeleteValue(scratch_, "nAmE"), kOk);
    EXPECT_EQ(reg().QueryValue(scratch_, "Name", &type, nullptr, &length), kErrorFileNotFound);
    EXPECT_EQ(reg().DeleteValue(scratch_, "Name"), kErrorFileNotFound);

    // Below HKLM as below HKCU.
    ASSERT_EQ(SetText(reg(), machineScratch_, "Machine", "m"), kOk);
    RegHandle key = 0;
    // A second handle, opened by path from the root, reads what was written through
    // machineScratch_, so the value belongs to the key and not to one handle.
    ASSERT_EQ(reg().OpenKeyEx(kHkeyLocalMachine, scratchPath_, kKeyQueryValue, key), kOk);
    EXPECT_EQ(reg().QueryValue(key, "Machine", &type, nullptr, &length), kOk);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(reg().CloseKey(key), kOk);
}

TEST_P(RegistryContract, MachineSoftwareKeysOfTheOtherViewLiveApart) {
    // A 64-bit process on 64-bit Windows: the 32-bit view's software keys are the ones below
    // Software\Wow6432Node, reached with the view bit; the current user's keys are shared.
    ASSERT_EQ(reg().OwnView(), RegView::k64);
    const std::string path = scratchPath_ + "\\Viewed";
    // The same key as the 64-bit view names it: "Software\\VorlaneTest\\X\\Viewed" becomes
    // "Software\\Wow6432Node\\VorlaneTest\\X\\Viewed". Only the first "Software\\" is cut off, so
    // the scratch path has to start with it.
    const std::string stored =
        "Software\\Wow6432Node\\" + path.substr(std::string_view("Software\\").size());

    RegHandle key = 0;
    // Creates the missing levels in the 32-bit view too. The scratch key made by SetUp exists only
    // in the 64-bit view, so this leaves parents behind that TearDown does not reach.
    ASSERT_EQ(reg().CreateKeyEx(kHkeyLocalMachine, path, kKeyAllAccess | kKeyWow64_32Key, key),
              kOk);
    EXPECT_EQ(SetText(reg(), key, "Where", "32"), kOk);
    EXPECT_EQ(reg().CloseKey(key), kOk);

    // Asked twice, once without a view bit and once with the 64-bit one, since for a 64-bit
    // process both mean the same view.
    EXPECT_EQ(reg().OpenKeyEx(kHkeyLocalMachine, path, kKeyQueryValue, key), kErrorFileNotFound)
        << "the own (64-bit) view does not see it";
    EXPECT_EQ(reg().OpenKeyEx(kHkeyLocalMachine, path, kKeyQueryValue | kKeyWow64_64Key, key),
              kErrorFileNotFound);
    ASSERT_EQ(reg().OpenKeyEx(kHkeyLocalMachine, stored, kKeyQueryValue, key), kOk)
        << "kept below Wow6432Node";
    std::uint32_t length = 0;
    EXPECT_EQ(reg().QueryValue(key, "Where", nullptr, nullptr, &length), kOk);
    EXPECT_EQ(reg().CloseKey(key), kOk);

    // A handle opened in the view stays in it for the keys below.
    RegHandle parent = 0;
    ASSERT_EQ(reg().OpenKeyEx(kHkeyLocalMachine, scratchPath_, kKeyRead | kKeyWow64_32Key, parent),
              kOk);
    // No view bit is given, and "Viewed" exists only in the 32-bit view, so the open can succeed
    // only if the parent handle carries its view along.
    ASSERT_EQ(reg().OpenKeyEx(parent, "Viewed", kKeyQueryValue, key), kOk);
    EXPECT_EQ(reg().CloseKey(key), kOk);
    EXPECT_EQ(reg().CloseKey(parent), kOk);

    // The current user's software keys are one for both views.
    ASSERT_EQ(reg().CreateKeyEx(kHkeyCurrentUser, path, kKeyAllAccess | kKeyWow64_32Key, key),
              kOk);
    EXPECT_EQ(reg().CloseKey(key), kOk);
    // Made with the 32-bit bit and opened without one; were the two views apart here as they are
    // below HKLM, this would answer kErrorFileNotFound.
    ASSERT_EQ(reg().OpenKeyEx(kHkeyCurrentUser, path, kKeyQueryValue, key), kOk);
    EXPECT_EQ(reg().CloseKey(key), kOk);

    // Deleting in the own view leaves the other view's key; in its view it goes.
    EXPECT_EQ(reg().DeleteKeyEx(kHkeyLocalMachine, path, kKeyWow64_64Key), kErrorFileNotFound);
    // The view comes with the delete itself, as the root handle has none of its own. The stored
    // path is tried next, to show that the key is gone from where it was kept.
    EXPECT_EQ(reg().DeleteKeyEx(kHkeyLocalMachine, path, kKeyWow64_32Key), kOk);
    EXPECT_EQ(reg().OpenKeyEx(kHkeyLocalMachine, stored, kKeyQueryValue, key), kErrorFileNotFound);
    // The scratch parents made in the 32-bit view go too (only when no other test uses them).
    DeleteTree(reg(), kHkeyLocalMachine, stored.substr(0, stored.rfind('\\')));
    reg().DeleteKey(kHkeyLocalMachine, "Software\\Wow6432Node\\VorlaneTest");
}

// Names and texts outside every code page, written out as UTF-8 bytes so that no source encoding
// matters: "Редактор Ёлка 3", "图片浏览器 2026", two FULLWIDTH FULL STOPs (U+FF0E), which a
// code-page call turns into "..", and "Редактор".
constexpr std::string_view kCyrillicKey =
    "\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80 \xD0\x81\xD0\xBB\xD0\xBA"
    "\xD0\xB0 3";
// 20 bytes of UTF-8 but 10 UTF-16 units, so the two ways of counting cannot be mixed up unseen.
// The space also ends the last hex escape: a digit or a letter from a to f right after one would
// be read as part of it.
constexpr std::string_view kCjkKey = "\xE5\x9B\xBE\xE7\x89\x87\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8 2026";
constexpr std::string_view kFullwidthDots = "\xEF\xBC\x8E\xEF\xBC\x8E";
// Eight letters of two bytes each: 16 bytes, 8 UTF-16 units.
constexpr std::string_view kEditor = "\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80";
// Bytes that are no UTF-8: an overlong "." (C0 AE).
constexpr std::string_view kNotUtf8 = "\xC0\xAE";

TEST_P(RegistryContract, KeysNamedOutsideTheCodePageAreCreatedListedAndDeletedAsThemselves) {
    for (const std::string_view name : {kFullwidthDots, kCjkKey, kCyrillicKey}) {
        ASSERT_EQ(MakeKey(reg(), scratch_, name), kOk);
    }
    // Both dot names must exist side by side. If the fullwidth dots were turned into "..", this
    // call would only open the key made before, and the count below would be 3.
    ASSERT_EQ(MakeKey(reg(), scratch_, ".."), kOk) << "a plain key named by two dots";
    Status end = kOk;
    // The order follows the first UTF-16 unit: '.' is 0x2E, the Cyrillic letter 0x0420, the first
    // CJK one 0x56FE and the fullwidth dot 0xFF0E. The keys were made in nearly the reverse order.
    EXPECT_EQ(SubkeysOf(reg(), scratch_, end, kMaxKeyNameBuffer),
              (std::vector<std::string>{"..", std::string(kCyrillicKey), std::string(kCjkKey),
                                        std::string(kFullwidthDots)}));
    EXPECT_EQ(end, kErrorNoMoreItems);

    // Name lengths are UTF-8 bytes: the two fullwidth dots take six, and a NUL after them.
    std::string buffer(16, 'Z');
    std::uint32_t length = 6;
    // Index 3 is the fullwidth name in the order just checked. Six bytes hold the name but not its
    // NUL.
    EXPECT_EQ(reg().EnumKey(scratch_, 3, buffer.data(), &length), kErrorMoreData);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(buffer, std::string(16, 'Z')) << "the buffer is left alone";
    length = 7;
    ASSERT_EQ(reg().EnumKey(scratch_, 3, buffer.data(), &length), kOk);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(buffer.substr(0, 7), std::string(kFullwidthDots) + '\0');

    RegKeyInfo info;
    ASSERT_EQ(reg().QueryInfo(scratch_, info), kOk);
    EXPECT_EQ(info.subkeys, 4u);
    // The same name takes 27 bytes in UTF-8, so this number plus one is too small a buffer for
    // EnumKey. A unit can take up to three bytes.
    EXPECT_EQ(info.maxSubkeyLen, 15u) << "UTF-16 units of the Cyrillic name";

    // Each goes under its own name, and the look-alike ".." is not touched by the fullwidth one.
    for (const std::string_view name : {kFullwidthDots, kCjkKey, kCyrillicKey}) {
        SCOPED_TRACE(std::string(name));
        RegHandle key = 0;
        ASSERT_EQ(reg().OpenKeyEx(scratch_, name, kKeyRead, key), kOk);
        EXPECT_EQ(reg().CloseKey(key), kOk);
        // The fullwidth name goes first, while ".." is still there to be hit by mistake; the last
        // listing shows that it was not.
        EXPECT_EQ(reg().DeleteKey(scratch_, name), kOk);
        EXPECT_EQ(reg().OpenKeyEx(scratch_, name, kKeyRead, key), kErrorFileNotFound);
    }
    EXPECT_EQ(SubkeysOf(reg(), scratch_, end, kMaxKeyNameBuffer),
              (std::vector<std::string>{".."}));
}

TEST_P(RegistryContract, ValuesNamedOutsideTheCodePageCountUtf8Bytes) {
    // "图片浏览器 2026" and its NUL: fifteen bytes of CJK, five of " 2026", one NUL.
    const std::string data = std::string(kCjkKey) + '\0';
    // Checks the test's own data first, because the sizes 20 and 21 further down are written out
    // as numbers.
    ASSERT_EQ(data.size(), 21u);
    ASSERT_EQ(SetText(reg(), scratch_, kEditor, kCjkKey), kOk);
    // Two texts, each with its NUL, and the closing NUL.
    const std::string multi = std::string(kEditor) + '\0' + std::string(kFullwidthDots) + '\0' + '\0';
    // 16 + 1 + 6 + 1 + 1 = 25 bytes. The NULs inside separate the texts and must come back in
    // place, so the size cannot be found by looking for the first NUL.
    ASSERT_EQ(Set(reg(), scratch_, kFullwidthDots, kRegMultiSz, multi), kOk);

    struct {
        const char* name;
        std::string_view value;
        std::uint32_t type;
        std::string_view data;
    } const kCases[] = {
        {"Cyrillic name, CJK text", kEditor, kRegSz, data},
        {"fullwidth name, several texts", kFullwidthDots, kRegMultiSz, multi},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto size = static_cast<std::uint32_t>(c.data.size());
        std::uint32_t type = 0;
        std::uint32_t length = 0;
        ASSERT_EQ(reg().QueryValue(scratch_, c.value, &type, nullptr, &length), kOk);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(length, size);
        std::string buffer(size, 'Z');
        // One byte short first, then the exact size with the same buffer, which must still be all
        // 'Z' in between. A size counted in UTF-16 units would be far lower and fail at the probe
        // already.
        length = size - 1;
        EXPECT_EQ(reg().QueryValue(scratch_, c.value, &type,
                                   reinterpret_cast<std::uint8_t*>(buffer.data()), &length),
                  kErrorMoreData);
        EXPECT_EQ(length, size);
        EXPECT_EQ(buffer, std::string(size, 'Z'));
        length = size;
        ASSERT_EQ(reg().QueryValue(scratch_, c.value, &type,
                                   reinterpret_cast<std::uint8_t*>(buffer.data()), &length),
                  kOk);
        EXPECT_EQ(buffer, c.data);
    }

    // The name "Редактор" takes sixteen bytes and its NUL.
    char name[32] = {};
    std::uint32_t nameLength = 16;
    std::uint8_t bytes[32] = {};
    std::uint32_t dataLength = sizeof bytes;
    EXPECT_EQ(reg().EnumValue(scratch_, 0, name, &nameLength, nullptr, bytes, &dataLength),
              kErrorMoreData);
    // The name length stays as it was passed, while a short data buffer further down gets the size
    // it needs. Only the data can be sized from a failed call.
    EXPECT_EQ(nameLength, 16u);
    // Sixteen bytes and the NUL. Index 0 is the Cyrillic name, because 0x0420 sorts before the
    // 0xFF0E of the other value.
    nameLength = 17;
    std::uint32_t type = 0;
    ASSERT_EQ(reg().EnumValue(scratch_, 0, name, &nameLength, &type, bytes, &dataLength), kOk);
    EXPECT_EQ(std::string(name, nameLength), kEditor);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), dataLength), data);
    nameLength = sizeof name;
    // One byte less than the 21 of the text, with ample room for the name, so the data alone is
    // what does not fit.
    dataLength = 20;
    EXPECT_EQ(reg().EnumValue(scratch_, 0, name, &nameLength, nullptr, bytes, &dataLength),
              kErrorMoreData);
    EXPECT_EQ(dataLength, 21u) << "the size needed, in UTF-8 bytes";

    RegKeyInfo info;
    ASSERT_EQ(reg().QueryInfo(scratch_, info), kOk);
    EXPECT_EQ(info.maxValueNameLen, 8u) << "UTF-16 units of the Cyrillic name";

    EXPECT_EQ(reg().DeleteValue(scratch_, kEditor), kOk);
    EXPECT_EQ(reg().DeleteValue(scratch_, kFullwidthDots), kOk);
    ASSERT_EQ(reg().QueryInfo(scratch_, info), kOk);
    EXPECT_EQ(info.values, 0u);
}

TEST_P(RegistryContract, TextThatIsNotUtf8IsRefusedAndWritesNothing) {
    RegHandle key = 0x5EED;
    // A lenient decoder would read these bytes as "." or put a replacement character in their
    // place, and the call would then touch a key the caller never named. Refusing them keeps each
    // name tied to one key.
    EXPECT_EQ(reg().CreateKey(scratch_, kNotUtf8, key), kErrorNoUnicodeTranslation);
    EXPECT_EQ(reg().OpenKeyEx(scratch_, kNotUtf8, kKeyRead, key), kErrorNoUnicodeTranslation);
    EXPECT_EQ(key, 0x5EEDu);
    EXPECT_EQ(reg().DeleteKey(scratch_, kNotUtf8), kErrorNoUnicodeTranslation);
    // Here the name is at fault and the data is fine; the loop below turns that round with a good
    // name and bad data.
    EXPECT_EQ(SetText(reg(), scratch_, kNotUtf8, "x"), kErrorNoUnicodeTranslation);
    std::uint32_t length = 0;
    EXPECT_EQ(reg().QueryValue(scratch_, kNotUtf8, nullptr, nullptr, &length),
              kErrorNoUnicodeTranslation);
    EXPECT_EQ(reg().DeleteValue(scratch_, kNotUtf8), kErrorNoUnicodeTranslation);

    // String data must be UTF-8 too; other types are bytes and may hold anything.
    for (const std::uint32_t type : {kRegSz, kRegExpandSz, kRegMultiSz}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Set(reg(), scratch_, "Text", type, std::string(kNotUtf8) + '\0'),
                  kErrorNoUnicodeTranslation);
        // The query runs after each refused type, so a value written under one of them cannot be
        // hidden by the next round.
        EXPECT_EQ(reg().QueryValue(scratch_, "Text", nullptr, nullptr, &length),
                  kErrorFileNotFound)
            << "nothing written";
    }
    // The very bytes refused as text are stored as binary and come back unchanged, so the check
    // goes by the type and not by the content alone.
    EXPECT_EQ(Set(reg(), scratch_, "Bytes", kRegBinary, kNotUtf8), kOk);
    std::uint8_t bytes[4] = {};
    length = sizeof bytes;
    ASSERT_EQ(reg().QueryValue(scratch_, "Bytes", nullptr, bytes, &length), kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), kNotUtf8);

    RegKeyInfo info;
    ASSERT_EQ(reg().QueryInfo(scratch_, info), kOk);
    // Neither a key nor a value came from the refused calls; the one value counted is "Bytes".
    EXPECT_EQ(info.subkeys, 0u);
    EXPECT_EQ(info.values, 1u);
}

// The names EnumValue gives, index after index, until it ends.
std::vector<std::string> ValueNamesOf(Registry& registry, RegHandle key, Status& end) {
    std::vector<std::string> names;
    for (std::uint32_t index = 0;; ++index) {
        char name[64] = {};
        // Room for names of up to 63 bytes. A longer one would end the walk with kErrorMoreData,
        // which the caller sees in `end`.
        std::uint32_t length = sizeof name;
        // Type, data and data length may all be left out when only the names are wanted.
        end = registry.EnumValue(key, index, name, &length, nullptr, nullptr, nullptr);
        if (end != kOk) {
            return names;
        }
        names.emplace_back(name, length);
    }
}

// Windows lists values in the order they were first written; Wine 8 keeps them sorted by name
// without regard to case (measured: values written zeta, Alpha, mid, beta enumerate as Alpha,
// beta, mid, zeta). This suite runs against Wine, so it holds Wine's order; the fake follows
// Windows unless told to play Wine. Either way each value comes once, a rewrite neither moves
// nor doubles it, and a deleted one is gone from the walk.
TEST_P(RegistryContract, EnumValueWalksEveryValueOnceInWinesOrder) {
    // The last write, "ZETA", hits the value "Zeta" again, so four values exist after five writes.
    // The value keeps the letter case it was first given.
    for (const char* name : {"beta", "Zeta", "Alpha", "mid", "ZETA"}) {
        ASSERT_EQ(SetText(reg(), scratch_, name, name), kOk);
    }
    // Deleted and written again as "Mid", the value is a new one and takes the new letter case,
    // unlike "Zeta", which was only rewritten. In the order of first writing the walk would give
    // beta, Zeta, Alpha, Mid.
    ASSERT_EQ(reg().DeleteValue(scratch_, "mid"), kOk);
    ASSERT_EQ(SetText(reg(), scratch_, "Mid", "again"), kOk);
    Status end = kOk;
    const std::vector<std::string> names = ValueNamesOf(reg(), scratch_, end);
    EXPECT_EQ(end, kErrorNoMoreItems);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Mid", "Zeta"}));
}

}  // namespace vorlane::contract
