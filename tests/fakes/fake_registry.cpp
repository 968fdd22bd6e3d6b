/*
 * Keeps a registry as two trees of nodes, one per supported root, and answers the port's calls
 * from them. A port call first passes through Intercept, which counts it, runs due test actions
 * and may inject a failure; then the handle or path is resolved to a node, and the node is read or
 * changed. Handles share ownership of their node, so a deleted key stays in memory while a handle
 * refers to it. Seeding and inspection go from a root straight to the nodes, past Intercept, the
 * handles and the view redirection.
 */
#include "fakes/fake_registry.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "fakes/utf8_text.h"

namespace vorlane::fakes {

using platform::RegHandle;
using platform::Status;

namespace {

// Produces the form in which names are compared, looked up and sorted. Bytes outside A to Z stay
// as they are, so multi-byte UTF-8 characters are left whole, and names that differ only in the
// case of a non-ASCII letter are different names.
std::string Fold(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// A name the adapter could not hand to the platform as itself: one holding a NUL (87), one
// that is not UTF-8 (1113).
Status Refused(std::string_view text) {
    // The NUL test comes first, so a text that holds a NUL and is also malformed UTF-8 gets the
    // invalid-parameter status.
    if (text.find('\0') != std::string_view::npos) {
        return platform::kErrorInvalidParameter;
    }
    return IsUtf8(text) ? platform::kOk : platform::kErrorNoUnicodeTranslation;
}

// Picks the types whose data SetValue requires to be UTF-8; data of other types is stored without
// looking at it.
bool IsStringType(std::uint32_t type) {
    return type == platform::kRegSz || type == platform::kRegExpandSz ||
           type == platform::kRegMultiSz;
}

// The 32-bit view keeps the machine's software keys apart, below Software\Wow6432Node; the
// classes below Software are shared in this model.
std::string RedirectTo32(std::string_view path) {
    // Software\Vendor\App becomes Software\Wow6432Node\Vendor\App, and Software alone becomes
    // Software\Wow6432Node. A path without a backslash gives npos here, which makes substr take
    // the whole of it as the first part.
    const std::size_t cut = path.find('\\');
    const std::string first = Fold(path.substr(0, cut));
    if (first != "software") {
        return std::string(path);
    }
    std::string_view rest = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    const std::string second = Fold(rest.substr(0, rest.find('\\')));
    // Leaving a path that already names Wow6432Node alone keeps the redirection from being applied
    // twice.
    if (second == "wow6432node" || second == "classes") {
        return std::string(path);
    }
    // Takes the first part from the caller's path, not from its folded copy, so that a key created
    // through this path keeps the caller's spelling.
    std::string redirected(path.substr(0, cut));
    redirected += "\\Wow6432Node";
    if (!rest.empty()) {
        redirected += '\\';
        redirected += rest;
    }
    return redirected;
}

std::uint32_t Size32(std::size_t size) {
    return static_cast<std::uint32_t>(size);
}

}  // namespace

struct FakeRegistry::Value {
    std::string name;
    std::string folded;
    std::uint32_t type = platform::kRegNone;
    std::string data;
};

// One key. A node is owned by its parent's children list and by any open handles; byName and
// parent are plain pointers that own nothing. Nodes must be made with make_shared, because
// NewHandle calls shared_from_this.
struct FakeRegistry::Node : std::enable_shared_from_this<Node> {
    std::string name;
    std::string folded;
    // Null only in the two roots, which is how DeleteIn recognises them. A key with subkeys cannot
    // be deleted, so the parent of a node that is still in the tree is alive.
    Node* parent = nullptr;
    // Kept in insertion order and sorted before an enumeration reads them.
    std::vector<std::shared_ptr<Node>> children;
    // True while children is in folded-name order. Removing a child cannot break that order, so
    // only AddChild clears the flag.
    bool sorted = true;
    std::unordered_map<std::string, Node*> byName;
    // In the order first written; a rewrite keeps the value's place.
    std::vector<Value> values;
    bool deleted = false;

    Node* Child(const std::string& foldedName) const {
        const auto it = byName.find(foldedName);
        return it == byName.end() ? nullptr : it->second;
    }

    // Adds without looking for an existing child of that name; Walk calls it only after Child
    // found none. A second child with the same folded name would be listed but could not be found
    // through byName.
    Node* AddChild(std::string_view childName) {
        auto child = std::make_shared<Node>();
        child->name.assign(childName);
        child->folded = Fold(childName);
        child->parent = this;
        byName.emplace(child->folded, child.get());
        // Comparing with the last child is enough: if the list was sorted and the new name is not
        // smaller than the last, it stays sorted. After a, c the name b clears the flag, and a
        // later d does not set it again.
        if (!children.empty() && children.back()->folded > child->folded) {
            sorted = false;
        }
        children.push_back(std::move(child));
        return children.back().get();
    }

    void RemoveChild(Node* child) {
        // The map entry goes first because it needs child->folded, and erasing the list entry
        // below may destroy the child.
        byName.erase(child->folded);
        const auto it = std::find_if(children.begin(), children.end(),
                                     [child](const auto& c) { return c.get() == child; });
        children.erase(it);
    }

    const std::vector<std::shared_ptr<Node>>& SortedChildren() {
        if (!sorted) {
            std::stable_sort(children.begin(), children.end(),
                             [](const auto& a, const auto& b) { return a->folded < b->folded; });
            sorted = true;
        }
        return children;
    }

    // The result points into the values vector, so it is good only until a value is added or
    // erased.
    Value* FindValue(std::string_view valueName) {
        const std::string key = Fold(valueName);
        const auto it = std::find_if(values.begin(), values.end(),
                                     [&key](const Value& v) { return v.folded == key; });
        return it != values.end() ? &*it : nullptr;
    }

    void PutValue(std::string_view valueName, std::uint32_t type, std::string data) {
        if (Value* existing = FindValue(valueName)) {
            existing->type = type;
            existing->data = std::move(data);
            return;
        }
        values.push_back(Value{std::string(valueName), Fold(valueName), type, std::move(data)});
    }
};

struct FakeRegistry::Handle {
    std::shared_ptr<Node> node;
    std::uint32_t access = 0;
};

// The roots keep an empty folded name and no parent. They are reached through Root, never by a
// name lookup.
FakeRegistry::FakeRegistry()
    : currentUser_(std::make_shared<Node>()), localMachine_(std::make_shared<Node>()) {
    currentUser_->name = "HKEY_CURRENT_USER";
    localMachine_->name = "HKEY_LOCAL_MACHINE";
}

// Defined here, where Node and Handle are complete types: destroying the handle table deletes
// Handle objects, which the header only declares.
FakeRegistry::~FakeRegistry() = default;

// Every port call that can be failed or counted starts here, before it resolves a handle, so a
// change made by a test action is seen by the call itself and no node pointer is held across it.
// Calls that are then failed are counted too. Being noexcept, it ends the program if an action
// throws.
Status FakeRegistry::Intercept(Op op) noexcept {
    ++calls_[static_cast<std::size_t>(op)];

    // Due actions are moved out of actions_ before any of them runs. An action may call BeforeCall
    // or the registry itself, which would change the list during the loop; having been removed, it
    // also cannot trigger itself again.
    std::vector<std::function<void()>> due;
    for (auto it = actions_.begin(); it != actions_.end();) {
        if (it->op != op) {
            ++it;
        } else if (it->skip > 0) {
            --it->skip;
            ++it;
        } else {
            due.push_back(std::move(it->action));
            it = actions_.erase(it);
        }
    }
    for (auto& action : due) {
        action();
    }

    // Runs after the actions, so a failure that an action has just added can hit this same call.
    // Only the first entry for the operation is considered: with two entries that each skip one
    // call, call 1 passes, call 2 gets the first status, call 3 passes and call 4 gets the second.
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->op != op) {
            continue;
        }
        if (it->skip > 0) {
            --it->skip;
            return platform::kOk;
        }
        const Status status = it->status;
        if (--it->times <= 0) {
            failures_.erase(it);
        }
        return status;
    }
    return platform::kOk;
}

FakeRegistry::Node* FakeRegistry::Root(RegHandle root) const {
    if (root == platform::kHkeyCurrentUser) {
        return currentUser_.get();
    }
    if (root == platform::kHkeyLocalMachine) {
        return localMachine_.get();
    }
    return nullptr;
}

// Turns a handle into its node and access mask. The two roots need no table entry and have full
// access; a number not in the table is invalid, and a handle whose key has since been deleted is
// reported as such, which keeps callers from working on a detached node.
Status FakeRegistry::Resolve(RegHandle handle, Node*& node, std::uint32_t& access) const noexcept {
    if (Node* root = Root(handle)) {
        node = root;
        access = platform::kKeyAllAccess;
        return platform::kOk;
    }
    const auto it = handles_.find(handle);
    if (it == handles_.end()) {
        return platform::kErrorInvalidHandle;
    }
    if (it->second->node->deleted) {
        return platform::kErrorKeyDeleted;
    }
    node = it->second->node.get();
    access = it->second->access;
    return platform::kOk;
}

// Follows the path one part at a time and sets `out` only on success. An empty path yields the
// starting node. With `create`, keys made before a refused part stay in the tree.
Status FakeRegistry::Walk(Node* from, std::string_view path, bool create, Node*& out) {
    if (!path.empty() && path.front() == '\\') {
        return platform::kErrorBadPathname;
    }
    Node* node = from;
    while (!path.empty()) {
        const std::size_t cut = path.find('\\');
        const std::string_view part = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        if (part.empty()) {
            continue;
        }
        if (Utf16Units(part) > kMaxKeyNameLength) {
            return platform::kErrorInvalidParameter;
        }
        Node* child = node->Child(Fold(part));
        if (child == nullptr) {
            if (!create) {
                return platform::kErrorFileNotFound;
            }
            child = node->AddChild(part);
        }
        node = child;
    }
    out = node;
    return platform::kOk;
}

// Numbers go up by 4 and are not handed out again after a close, so a stale handle is answered as
// invalid instead of reaching another key. The shared pointer keeps the node alive after its key
// is deleted.
RegHandle FakeRegistry::NewHandle(Node* node, std::uint32_t access) {
    const RegHandle handle = nextHandle_;
    nextHandle_ += 4;
    handles_.emplace(handle, std::make_unique<Handle>(Handle{node->shared_from_this(), access}));
    return handle;
}

// The key at `path` below `parent`, as the open and create calls find it: a path holding a NUL
// is refused, one longer than Wine takes is too long, and `create` makes what is missing.
Status FakeRegistry::Locate(RegHandle parent, std::string_view path, bool create,
                            std::uint32_t access, Node*& node) {
    if (const Status refused = Refused(path)) {
        return refused;
    }
    Node* from = nullptr;
    std::uint32_t parentAccess = 0;
    if (const Status status = Resolve(parent, from, parentAccess)) {
        return status;
    }
    // If both view bits are set, the 32-bit one wins; with neither, StoredPath falls back to the
    // process's own view.
    const platform::RegView view = (access & platform::kKeyWow64_32Key)   ? platform::RegView::k32
                                   : (access & platform::kKeyWow64_64Key) ? platform::RegView::k64
                                                                          : platform::RegView::kOnly;
    return Walk(from, StoredPath(parent, path, view), create, node);
}

std::string FakeRegistry::StoredPath(RegHandle root, std::string_view path,
                                     platform::RegView view) const {
    // Redirection applies only to paths given from the HKEY_LOCAL_MACHINE root itself; a path
    // below an opened handle is used as it stands. With a single view the requested view makes no
    // difference.
    if (root != platform::kHkeyLocalMachine || ownView_ == platform::RegView::kOnly) {
        return std::string(path);
    }
    // With an own view of k32, a call without a view bit reaches Wow6432Node, while one that asks
    // for k64 gets the plain path.
    const platform::RegView reached = view == platform::RegView::kOnly ? ownView_ : view;
    return reached == platform::RegView::k32 ? RedirectTo32(path) : std::string(path);
}

Status FakeRegistry::OpenKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept {
    if (const Status failed = Intercept(Op::OpenKey)) {
        return failed;
    }
    // An empty path gives back the parent's own number, unchecked and without a new table entry.
    // Closing the result therefore closes the parent handle as well, unless it is a predefined
    // key.
    if (path.empty()) {
        out = parent;
        return platform::kOk;
    }
    Node* node = nullptr;
    if (const Status status = Locate(parent, path, false, 0, node)) {
        return status;
    }
    out = NewHandle(node, platform::kKeyAllAccess);
    return platform::kOk;
}

Status FakeRegistry::OpenKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                               RegHandle& out) noexcept {
    if (const Status failed = Intercept(Op::OpenKeyEx)) {
        return failed;
    }
    // Unlike OpenKey, an empty path here yields a new handle to the same key with its own access
    // mask, to be closed separately.
    Node* node = nullptr;
    if (const Status status = Locate(parent, path, false, access, node)) {
        return status;
    }
    out = NewHandle(node, access);
    return platform::kOk;
}

Status FakeRegistry::CreateKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept {
    // Leaves the interception to CreateKeyEx, so that one create is counted once and uses up one
    // injected failure.
    return CreateKeyEx(parent, path, platform::kKeyAllAccess, out);
}

Status FakeRegistry::CreateKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                                 RegHandle& out) noexcept {
    if (const Status failed = Intercept(Op::CreateKey)) {
        return failed;
    }
    Node* node = nullptr;
    if (const Status status = Locate(parent, path, true, access, node)) {
        return status;
    }
    out = NewHandle(node, access);
    return platform::kOk;
}

// The type, data and length pointers may each be null, except that data needs a length. Passing a
// length without data asks for the size and succeeds.
Status FakeRegistry::QueryValue(RegHandle key, std::string_view name, std::uint32_t* type,
                                std::uint8_t* data, std::uint32_t* length) noexcept {
    if (const Status failed = Intercept(Op::QueryValue)) {
        return failed;
    }
    if (const Status refused = Refused(name)) {
        return refused;
    }
    if (data != nullptr && length == nullptr) {
        return platform::kErrorInvalidParameter;
    }
    Node* node = nullptr;
    std::uint32_t access = 0;
    if (const Status status = Resolve(key, node, access)) {
        return status;
    }
    if ((access & platform::kKeyQueryValue) == 0) {
        return platform::kErrorAccessDenied;
    }
    const Value* value = node->FindValue(name);
    if (value == nullptr) {
        return platform::kErrorFileNotFound;
    }
    if (type != nullptr) {
        *type = value->type;
    }
    const std::uint32_t size = Size32(value->data.size());
    // For a 10-byte value and a 4-byte buffer, the length becomes 10 and no data is copied. The
    // type has already been written by then, so the caller can learn both and retry with a larger
    // buffer.
    if (data != nullptr && *length < size) {
        *length = size;
        return platform::kErrorMoreData;
    }
    if (data != nullptr && size > 0) {
        std::memcpy(data, value->data.data(), size);
    }
    if (length != nullptr) {
        *length = size;
    }
    return platform::kOk;
}

Status FakeRegistry::EnumKey(RegHandle key, std::uint32_t index, char* name,
                             std::uint32_t* nameLength) noexcept {
    if (const Status failed = Intercept(Op::EnumKey)) {
        return failed;
    }
    Node* node = nullptr;
    std::uint32_t access = 0;
    if (const Status status = Resolve(key, node, access)) {
        return status;
    }
    if ((access & platform::kKeyEnumerateSubKeys) == 0) {
        return platform::kErrorAccessDenied;
    }
    if (name == nullptr || nameLength == nullptr) {
        return platform::kErrorInvalidParameter;
    }
    // The index counts positions in the sorted list as it is now. Deleting or creating a subkey
    // between two calls shifts the later ones, so a caller that deletes while it enumerates must
    // ask for index 0 again or collect the names first.
    const auto& children = node->SortedChildren();
    if (index >= children.size()) {
        return platform::kErrorNoMoreItems;
    }
    const std::string& childName = children[index]->name;
    // The length counts bytes and must leave room for the NUL on the way in, but excludes it on
    // the way out: "abc" needs at least 4 and reports 3. When the buffer is too small, the length
    // is left unchanged.
    if (childName.size() >= *nameLength) {
        return platform::kErrorMoreData;
    }
    std::memcpy(name, childName.data(), childName.size());
    name[childName.size()] = '\0';
    *nameLength = Size32(childName.size());
    return platform::kOk;
}

Status FakeRegistry::EnumValue(RegHandle key, std::uint32_t index, char* name,
                               std::uint32_t* nameLength, std::uint32_t* type, std::uint8_t* data,
                               std::uint32_t* dataLength) noexcept {
    if (const Status failed = Intercept(Op::EnumValue)) {
        return failed;
    }
    Node* node = nullptr;
    std::uint32_t access = 0;
    if (const Status status = Resolve(key, node, access)) {
        return status;
    }
    if ((access & platform::kKeyQueryValue) == 0) {
        return platform::kErrorAccessDenied;
    }
    if (name == nullptr || nameLength == nullptr || (data != nullptr && dataLength == nullptr)) {
        return platform::kErrorInvalidParameter;
    }
    if (index >= node->values.size()) {
        return platform::kErrorNoMoreItems;
    }
    const Value* at = &node->values[index];
    if (valuesSortedAsWine_) {
        // The value with exactly `index` names before it (names are unique once folded).
        for (const Value& candidate : node->values) {
            // With b, a, c written in that order, index 0 first tries b, which has one smaller
            // name, and then a, which has none and is chosen.
            const auto before = std::count_if(
                node->values.begin(), node->values.end(),
                [&candidate](const Value& v) { return v.folded < candidate.folded; });
            if (static_cast<std::uint32_t>(before) == index) {
                at = &candidate;
                break;
            }
        }
    }
    const Value& value = *at;
    // Both buffers are checked before anything is copied, so a name or data buffer that is too
    // small leaves the name and type untouched; only the data length is updated, when the data
    // does not fit.
    if (value.name.size() >= *nameLength) {
        return platform::kErrorMoreData;
    }
    const std::uint32_t size = Size32(value.data.size());
    if (data != nullptr && *dataLength < size) {
        *dataLength = size;
        return platform::kErrorMoreData;
    }
    std::memcpy(name, value.name.data(), value.name.size());
    name[value.name.size()] = '\0';
    *nameLength = Size32(value.name.size());
    if (type != nullptr) {
        *type = value.type;
    }
    if (data != nullptr && size > 0) {
        std::memcpy(data, value.data.data(), size);
    }
    if (dataLength != nullptr) {
        *dataLength = size;
    }
    return platform::kOk;
}

Status FakeRegistry::QueryInfo(RegHandle key, platform::RegKeyInfo& info) noexcept {
    if (const Status failed = Intercept(Op::QueryInfo)) {
        return failed;
    }
    Node* node = nullptr;
    std::uint32_t access = 0;
    if (const Status status = Resolve(key, node, access)) {
        return status;
    }
    platform::RegKeyInfo result;
    result.subkeys = Size32(node->children.size());
    for (const auto& child : node->children) {
        // Name lengths are in UTF-16 units without the NUL, while the enumeration calls fill
        // buffers counted in UTF-8 bytes. A name of 10 units can take 30 bytes, so a caller must
        // allow three bytes per unit plus one for the NUL.
        result.maxSubkeyLen = std::max(result.maxSubkeyLen, Size32(Utf16Units(child->name)));
    }
    result.values = Size32(node->values.size());
    for (const Value& value : node->values) {
        result.maxValueNameLen = std::max(result.maxValueNameLen, Size32(Utf16Units(value.name)));
        result.maxValueLen = std::max(result.maxValueLen, Size32(value.data.size()));
    }
    // Assigned only at the end, so a failed call leaves the caller's structure as it was.
    info = result;
    return platform::kOk;
}

Status FakeRegistry::SetValue(RegHandle key, std::string_view name, std::uint32_t type,
                              const std::uint8_t* data, std::uint32_t length) noexcept {
    if (const Status failed = Intercept(Op::SetValue)) {
        return failed;
    }
    if (const Status refused = Refused(name)) {
        return refused;
    }
    Node* node = nullptr;
    std::uint32_t access = 0;
    if (const Status status = Resolve(key, node, access)) {
        return status;
    }
    if ((access & platform::kKeySetValue) == 0) {
        return platform::kErrorAccessDenied;
    }
    if (data == nullptr && length > 0) {
        return platform::kErrorInvalidParameter;
    }
    // Zero length stores an empty value, and data may then be null. The bytes are kept exactly as
    // passed, with no terminating NUL added to strings.
    std::string bytes;
    if (length > 0) {
        bytes.assign(reinterpret_cast<const char*>(data), length);
    }
    if (IsStringType(type) && !IsUtf8(bytes)) {
        return platform::kErrorNoUnicodeTranslation;
    }
    node->PutValue(name, type, std::move(bytes));
    return platform::kOk;
}

Status FakeRegistry::DeleteValue(RegHandle key, std::string_view name) noexcept {
    if (const Status failed = Intercept(Op::DeleteValue)) {
        return failed;
    }
    if (const Status refused = Refused(name)) {
        return refused;
    }
    Node* node = nullptr;
    std::uint32_t access = 0;
    if (const Status status = Resolve(key, node, access)) {
        return status;
    }
    if ((access & platform::kKeySetValue) == 0) {
        return platform::kErrorAccessDenied;
    }
    const Value* value = node->FindValue(name);
    if (value == nullptr) {
        return platform::kErrorFileNotFound;
    }
    // FindValue returns a pointer into the vector, so subtracting its start gives the index to
    // erase. The later values move down by one, which shifts the indexes of an enumeration in
    // progress.
    node->values.erase(node->values.begin() + (value - node->values.data()));
    return platform::kOk;
}

Status FakeRegistry::DeleteKey(RegHandle parent, std::string_view path) noexcept {
    if (const Status failed = Intercept(Op::DeleteKey)) {
        return failed;
    }
    return DeleteIn(parent, path, 0);
}

Status FakeRegistry::DeleteKeyEx(RegHandle parent, std::string_view path,
                                 std::uint32_t view) noexcept {
    if (const Status failed = Intercept(Op::DeleteKey)) {
        return failed;
    }
    return DeleteIn(parent, path, view);
}

// Shared by both delete calls after they have intercepted. An empty path names the parent handle's
// own key. The handle's access mask is not consulted.
Status FakeRegistry::DeleteIn(RegHandle parent, std::string_view path, std::uint32_t view) {
    if (const Status refused = Refused(path)) {
        return refused;
    }
    Node* from = nullptr;
    std::uint32_t access = 0;
    if (const Status status = Resolve(parent, from, access)) {
        return status;
    }
    const platform::RegView reached = (view & platform::kKeyWow64_32Key)   ? platform::RegView::k32
                                      : (view & platform::kKeyWow64_64Key) ? platform::RegView::k64
                                                                           : platform::RegView::kOnly;
    Node* node = nullptr;
    if (const Status status = Walk(from, StoredPath(parent, path, reached), false, node)) {
        return status;
    }
    // The roots and keys that still have subkeys are refused, so a caller must delete a tree from
    // its leaves upwards. Values do not stand in the way; they go with the key.
    if (node->parent == nullptr || !node->children.empty()) {
        return platform::kErrorAccessDenied;
    }
    // Open handles keep the node alive; from now on they answer kErrorKeyDeleted.
    node->deleted = true;
    // Must come after the node has been marked deleted: without an open handle, the parent's list
    // holds the last reference, and this call destroys the node.
    node->parent->RemoveChild(node);
    return platform::kOk;
}

Status FakeRegistry::CloseKey(RegHandle key) noexcept {
    // An injected failure leaves the handle in the table, so OpenHandles goes on counting it.
    if (const Status failed = Intercept(Op::CloseKey)) {
        return failed;
    }
    if (platform::IsPredefinedKey(key)) {
        return platform::kOk;
    }
    // The key itself is not looked at, so a handle to a deleted key still closes normally. Closing
    // the same handle twice gives an invalid-handle status the second time.
    return handles_.erase(key) == 1 ? platform::kOk : platform::kErrorInvalidHandle;
}

FakeRegistry::Node* FakeRegistry::Find(RegHandle root, std::string_view path) const {
    Node* node = Root(root);
    if (node == nullptr) {
        return nullptr;
    }
    Node* found = nullptr;
    // Walk is not const because it can create keys; with `create` false it changes nothing, which
    // is what makes the cast acceptable here.
    return const_cast<FakeRegistry*>(this)->Walk(node, path, false, found) == platform::kOk
               ? found
               : nullptr;
}

// Returns null for an unknown root or a path that Walk refuses, and SeedKey and SeedValue then do
// nothing more and report nothing. A test that depends on the seed can check it with HasKey.
FakeRegistry::Node* FakeRegistry::Seed(RegHandle root, std::string_view path) {
    Node* node = Root(root);
    Node* found = nullptr;
    if (node == nullptr || Walk(node, path, true, found) != platform::kOk) {
        return nullptr;
    }
    return found;
}

void FakeRegistry::SeedKey(RegHandle root, std::string_view path) {
    Seed(root, path);
}

void FakeRegistry::SeedValue(RegHandle root, std::string_view path, std::string_view name,
                             std::uint32_t type, std::string_view bytes) {
    if (Node* node = Seed(root, path)) {
        // Replaces a value of the same name. Neither the name nor the bytes go through the checks
        // of SetValue, so a test can store data the port would refuse, such as a string that is
        // not UTF-8.
        node->PutValue(name, type, std::string(bytes));
    }
}

void FakeRegistry::SeedString(RegHandle root, std::string_view path, std::string_view name,
                              std::string_view text) {
    std::string bytes(text);
    // The string "abc" is stored as 4 bytes, and ValueBytes returns all 4, so a comparison must
    // include the NUL.
    bytes.push_back('\0');
    SeedValue(root, path, name, platform::kRegSz, bytes);
}

void FakeRegistry::RemoveValue(RegHandle root, std::string_view path, std::string_view name) {
    Node* node = Find(root, path);
    if (node == nullptr) {
        return;
    }
    if (const Value* value = node->FindValue(name)) {
        node->values.erase(node->values.begin() + (value - node->values.data()));
    }
}

bool FakeRegistry::HasKey(RegHandle root, std::string_view path) const {
    return Find(root, path) != nullptr;
}

std::optional<std::string> FakeRegistry::ValueBytes(RegHandle root, std::string_view path,
                                                    std::string_view name) const {
    Node* node = Find(root, path);
    if (node == nullptr) {
        return std::nullopt;
    }
    const Value* value = node->FindValue(name);
    // A missing value gives nullopt, whereas a value stored with zero length gives an empty
    // string; tests can tell the two apart.
    if (value == nullptr) {
        return std::nullopt;
    }
    return value->data;
}

void FakeRegistry::FailCall(Op op, Status status, int skip, int times) {
    // Entries for the same operation queue up: a later one starts to count its skips only when the
    // earlier one has been used up.
    failures_.push_back(Failure{op, status, skip, times});
}

void FakeRegistry::BeforeCall(Op op, std::function<void()> action, int skip) {
    // Unlike failures, all waiting actions for an operation count down together, so two with the
    // same skip run before the same call, in the order they were added.
    actions_.push_back(Action{op, std::move(action), skip});
}

}  // namespace vorlane::fakes
