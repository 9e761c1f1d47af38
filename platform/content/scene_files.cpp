#include "platform/content/scene_files.h"

#include <fmt/format.h>

#include <deque>
#include <future>
#include <map>
#include <set>
#include <unordered_map>
#include <variant>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/file_read.h"
#include "platform/core/json_reader.h"
#include "platform/core/scene.h"
#include "platform/core/text.h"
#include "platform/physics/colliders.h"
#include "platform/prefs/prefs_store.h"
#include "platform/setup/standard_setup.h"

namespace platform {

using nlohmann::json;

nlohmann::json parseSceneText(const std::string& text, std::string_view file, std::string& error) {
    return parseJsonText(text, file, error);
}

std::string checkSceneText(const std::string& text, std::string_view file, const ComponentRegistry& registry) {
    std::string error;
    const json doc = parseSceneText(text, file, error);
    if (!error.empty()) return error;
    PrefsStore prefs;  // in memory: nothing is stored
    StandardEngine engine(prefs);
    SceneFiles files(std::filesystem::path(), registry);
    files.buildEveryBranch();
    const std::string name = doc.is_object() && doc.contains("scene") && doc["scene"].is_string()
                                 ? doc["scene"].get<std::string>()
                                 : "check";
    auto scene = files.buildScene(engine, doc, file, name, error);
    return scene ? std::string() : (error.empty() ? std::string(file) + ": not a scene" : error);
}

namespace {

constexpr int kMaxTemplateDepth = 16;

// The store's integers as a load begins: what `buildWhen` is judged by, the same on the
// worker that reads the file and in the frames that build it.
using StoredInts = std::map<std::string, long long, std::less<>>;

StoredInts storedInts(Engine& engine) {
    StoredInts ints;
    if (const PrefsStore* store = engine.services().find<PrefsStore>())
        for (const auto& [key, value] : store->values())
            if (const auto* i = std::get_if<std::int32_t>(&value)) ints.emplace(key, *i);
    return ints;
}

// A well-formed `buildWhen`: the integer it names and the value it asks for.
bool buildCondition(const json& when, std::string& key, long long& is) {
    if (!when.is_object() || when.size() != 2) return false;
    const auto k = when.find("int");
    const auto v = when.find("is");
    if (k == when.end() || !k->is_string() || v == when.end() || !v->is_number_integer()) return false;
    key = k->get<std::string>();
    is = v->get<long long>();
    return true;
}

// Objects left out when the file was read, each with the objects inside it.
using LeftOutTally = std::unordered_map<const void*, std::size_t>;

struct PendingReference {
    std::string where;  // JSON path of the field
    std::string path;   // object path it names
    std::function<std::string(SceneObject*)> assign;
};

// Builds objects from a scene document, collecting every error on the way.
class Builder final : public FieldReader {
public:
    Builder(Engine& engine, const ComponentRegistry& registry, std::string file = {})
        : engine_(engine), registry_(registry), file_(std::move(file)) {}
    void setFile(std::string file) { file_ = std::move(file); }
    // The documents this builder is given are its own: each object's part of the file is
    // let go as soon as the object is built, so the file and the scene it makes are never
    // both whole in memory, and templates are moved out rather than copied.
    void consumeDocuments() { consume_ = true; }
    // Builds what `buildWhen` would leave out too: for checking a whole file.
    void buildEveryBranch() { everyBranch_ = true; }
    // Judges `buildWhen` by these integers, and takes the objects the reader already left
    // out as left out.
    void judgeBy(const StoredInts* ints, LeftOutTally* tally) {
        ints_ = ints;
        tally_ = tally;
    }

    std::vector<std::string> errors;

    void readTemplates(const json& doc) {
        if (!doc.contains("templates")) return;
        const json& t = doc["templates"];
        if (!t.is_object()) return error("templates", "an object of named templates");
        for (auto& [name, body] : t.items()) {
            if (!body.is_object()) {
                error("templates." + name, "an object");
                continue;
            }
            templates_[name] = consume_ ? std::make_shared<const json>(std::move(const_cast<json&>(body)))
                                        : std::make_shared<const json>(body);
        }
    }
    void useTemplates(const std::map<std::string, std::shared_ptr<const json>, std::less<>>& t) { templates_ = t; }
    const auto& templates() const { return templates_; }

    // Limits that keep a broken or hostile file from eating the machine: objects inside
    // objects, and objects in one file once its templates are built.
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxObjects = 100000;
    // And colliders in one file as built (what `buildWhen` leaves out counts none): each
    // is a physics body or a part of one, and every step costs more with each. A level's
    // course with the cars builds about 300, the gameplay file with every level's course
    // about 2,250.
    static constexpr std::size_t kMaxColliders = 4096;

    // Objects the document builds once its templates are applied, saturating above
    // kMaxObjects; an object nested too deep counts as one (building it says why).
    std::size_t countObjects(const json& object, int depth = 1) {
        if (!object.is_object() || depth > kMaxDepth) return 1;
        std::size_t n = 1;
        if (auto t = object.find("template"); t != object.end() && t->is_string()) n = templateSize(*t, depth);
        if (const std::size_t* inside = leftOutByReader(object)) n += *inside;
        if (auto c = object.find("children"); c != object.end() && c->is_array())
            for (const json& child : *c) {
                n = std::min(n + countObjects(child, depth + 1), kMaxObjects + 1);
                if (n > kMaxObjects) break;
            }
        return n;
    }

    // Builds the tree under `raw` one object at a time; run() goes on from where it stopped.
    void start(const json& raw, std::string where) { work_.push_back({&raw, std::move(where), nullptr, 1, nullptr}); }
    bool idle() const { return work_.empty(); }
    // Builds up to `budget` objects; returns how many it built.
    std::size_t run(std::size_t budget) {
        std::size_t n = 0;
        while (!work_.empty() && n < budget) {
            if (tooManyColliders_) {
                work_.clear();
                break;
            }
            Work w = std::move(work_.back());
            work_.pop_back();
            if (w.leftOut > 0) {
                // Objects left out still pace the build as if they were built, so a
                // scene takes the same frames and shows the same progress either way.
                const std::size_t take = std::min(w.leftOut, budget - n);
                n += take;
                built_ += take;
                if (take < w.leftOut) {
                    w.leftOut -= take;
                    work_.push_back(std::move(w));
                }
                continue;
            }
            ++n;
            if (++built_ > kMaxObjects) {
                error(w.where, fmt::format("at most {} objects in one file, templates built", kMaxObjects));
                work_.clear();
                break;
            }
            Expanded e;
            if (!expand(*w.raw, w.where, e)) continue;
            bool bare = false;
            auto made = buildOne(*e.object, w.where, bare);
            if (bare) {
                std::size_t inside = 0;
                if (const std::size_t* read = leftOutByReader(*e.object)) inside = *read;
                for (const json* child : e.children)
                    inside = std::min(inside + countObjects(*child, w.depth + 1), kMaxObjects + 1);
                if (inside > 0) work_.push_back({nullptr, std::string(), nullptr, w.depth, nullptr, inside});
                e.children.clear();
            }
            if (consume_ && e.object == w.raw) {
                // A freed object's address may come back for another: it is no longer
                // one the reader left out.
                if (tally_ && w.raw->is_object()) tally_->erase(&w.raw->get_ref<const json::object_t&>());
                release(const_cast<json&>(*w.raw), bare);
            }
            if (!made) continue;
            SceneObject* ref = made.get();
            if (w.parent)
                w.parent->adoptChild(std::move(made));
            else
                roots_.push_back(std::move(made));
            if (e.children.empty()) continue;
            if (w.depth >= kMaxDepth) {
                error(w.where + ".children", fmt::format("objects nested at most {} deep", kMaxDepth));
                continue;
            }
            // A template among its own children would build for ever.
            std::shared_ptr<const Chain> chain = w.chain;
            bool loops = false;
            for (const std::string& name : e.templates) {
                for (const Chain* c = chain.get(); c && !loops; c = c->up.get())
                    if (c->name == name) {
                        error(w.where + ".template",
                              fmt::format("a template that does not contain itself (\"{}\" is inside \"{}\")", name,
                                          name));
                        loops = true;
                    }
                chain = std::make_shared<const Chain>(Chain{name, chain});
            }
            if (loops) continue;
            for (std::size_t i = e.children.size(); i-- > 0;)
                work_.push_back({e.children[i], fmt::format("{}.children[{}]", w.where, i), ref, w.depth + 1, chain});
        }
        return n;
    }
    std::vector<std::unique_ptr<SceneObject>> takeRoots() { return std::move(roots_); }

    // The whole tree under `raw` at once.
    std::unique_ptr<SceneObject> build(const json& raw, const std::string& where) {
        start(raw, where);
        run(SIZE_MAX);
        auto roots = takeRoots();
        return roots.empty() ? nullptr : std::move(roots.front());
    }

private:
    // The templates an object sits inside, innermost first.
    struct Chain {
        std::string name;
        std::shared_ptr<const Chain> up;
    };
    struct Work {
        const json* raw;
        std::string where;
        SceneObject* parent;
        int depth;
        std::shared_ptr<const Chain> chain;
        // Non-zero: this many objects `buildWhen` left out, still to be counted.
        std::size_t leftOut = 0;
    };
    // An object ready to build: its own keys, and its children (the template's first).
    struct Expanded {
        const json* object = nullptr;
        std::vector<const json*> children;
        std::vector<std::string> templates;
    };

    // Everything of a built object but the children still to come.
    static void release(json& object, bool bare) {
        const auto children = object.find("children");
        if (bare || children == object.end() || !children->is_array() || children->empty()) {
            object = nullptr;
            return;
        }
        for (auto it = object.begin(); it != object.end();)
            it = it.key() == "children" ? std::next(it) : object.erase(it);
    }

    std::size_t templateSize(const json& name, int depth) {
        const std::string key = name.get<std::string>();
        if (auto known = sizes_.find(key); known != sizes_.end()) return known->second;
        auto it = templates_.find(key);
        if (it == templates_.end() || counting_.count(key)) return 1;  // building it reports the fault
        counting_.insert(key);
        const std::size_t n = countObjects(*it->second, depth);
        counting_.erase(key);
        sizes_[key] = n;
        return n;
    }

    // Applies an object's template without copying its own children, so a deep tree
    // costs its size, not its size times its depth.
    bool expand(const json& raw, const std::string& where, Expanded& out) {
        out.object = &raw;
        if (raw.is_object() && raw.contains("template")) {
            const json& name = raw["template"];
            if (!name.is_string()) {
                error(where + ".template", "the name of a template");
                return false;
            }
            json base = expandTemplate(name.get<std::string>(), where, 0, out.templates);
            if (base.is_null()) return false;
            for (auto& [key, value] : raw.items()) {
                if (key == "template" || key == "children") continue;
                if (key == "components" && value.is_array() && base.contains("components") &&
                    base["components"].is_array()) {
                    mergeComponents(base["components"], value);
                } else {
                    base[key] = value;
                }
            }
            kept_.push_back(std::move(base));
            out.object = &kept_.back();
            if (auto c = out.object->find("children"); c != out.object->end() && c->is_array())
                for (const json& child : *c) out.children.push_back(&child);
        }
        if (!out.object->is_object()) {
            error(where, "an object");
            return false;
        }
        if (auto c = raw.find("children"); raw.is_object() && c != raw.end()) {
            if (!c->is_array()) {
                error(where + ".children", "a list of objects");
                return false;
            }
            for (const json& child : *c) out.children.push_back(&child);
        }
        return true;
    }

    // A template's body with the templates it builds on applied; null after an error.
    json expandTemplate(const std::string& name, const std::string& where, int depth, std::vector<std::string>& used) {
        auto it = templates_.find(name);
        if (it == templates_.end()) {
            error(where + ".template", fmt::format("the name of a template (there is no \"{}\")", name));
            return json();
        }
        if (depth > kMaxTemplateDepth) {
            error(where + ".template", "templates that do not build on themselves");
            return json();
        }
        used.push_back(name);
        const json& body = *it->second;
        if (!body.contains("template")) return body;
        if (!body["template"].is_string()) {
            error("templates." + name + ".template", "the name of a template");
            return json();
        }
        json base = expandTemplate(body["template"].get<std::string>(), "templates." + name, depth + 1, used);
        if (base.is_null()) return base;
        for (auto& [key, value] : body.items()) {
            if (key == "template") continue;
            if (key == "components" && value.is_array() && base.contains("components") && base["components"].is_array())
                mergeComponents(base["components"], value);
            else if (key == "children" && value.is_array() && base.contains("children") && base["children"].is_array())
                for (const json& c : value) base["children"].push_back(c);
            else
                base[key] = value;
        }
        return base;
    }

    // A component of the same type overrides the template's fields; others are added.
    static void mergeComponents(json& base, const json& own) {
        for (const json& c : own) {
            bool merged = false;
            for (json& b : base) {
                if (c.is_object() && b.is_object() && c.contains("type") && b.value("type", json()) == c["type"]) {
                    for (auto& [k, v] : c.items()) b[k] = v;
                    merged = true;
                    break;
                }
            }
            if (!merged) base.push_back(c);
        }
    }

    // Whether an object's `buildWhen` leaves its components and children out: it names an
    // integer of the store and the value it must have when the scene is built.
    bool leftOut(const json& object, const std::string& where) {
        const bool read = leftOutByReader(object) != nullptr;
        const auto when = object.find("buildWhen");
        if (when == object.end()) return read;
        std::string key;
        long long is = 0;
        if (!buildCondition(*when, key, is)) {
            error(where + ".buildWhen", "{\"int\": KEY, \"is\": WHOLE NUMBER}");
            return read;
        }
        if (read) return true;
        if (everyBranch_) return false;
        long long value = 0;
        if (ints_) {
            if (auto it = ints_->find(key); it != ints_->end()) value = it->second;
        } else if (const PrefsStore* store = engine_.services().find<PrefsStore>()) {
            value = store->getInt(key);
        }
        return value != is;
    }

    // The objects inside `object` when the reader left them out; null when it did not.
    const std::size_t* leftOutByReader(const json& object) const {
        if (!tally_ || !object.is_object()) return nullptr;
        auto it = tally_->find(&object.get_ref<const json::object_t&>());
        return it == tally_->end() ? nullptr : &it->second;
    }

    // One object with its components, without its children; `bare` when its `buildWhen`
    // leaves the components and children out.
    std::unique_ptr<SceneObject> buildOne(const json& object, const std::string& where, bool& bare) {
        for (auto& [key, value] : object.items()) {
            static const char* known[] = {"name",  "tag",        "active",   "position", "rotation",
                                          "scale", "components", "children", "buildWhen"};
            if (std::find(std::begin(known), std::end(known), key) == std::end(known))
                error(fmt::format("{}.{}", where, key),
                      "one of name, tag, active, position, rotation, scale, components, children, "
                      "buildWhen, template");
        }
        bare = leftOut(object, where);
        if (!object.contains("name") || !object["name"].is_string() || object["name"].get<std::string>().empty()) {
            error(where + ".name", "a non-empty name");
            return nullptr;
        }
        const std::string name = object["name"].get<std::string>();
        if (name.find('/') != std::string::npos) error(where + ".name", "a name without '/'");
        auto made = std::make_unique<SceneObject>(engine_, name);
        if (object.contains("tag")) {
            if (object["tag"].is_string())
                made->setTag(object["tag"].get<std::string>());
            else
                error(where + ".tag", "a text");
        }
        if (object.contains("active")) {
            if (object["active"].is_boolean())
                made->setActive(object["active"].get<bool>());
            else
                error(where + ".active", "true or false");
        }
        Vec3 v;
        path_ = where + ".position";
        if (object.contains("position")) {
            FieldCodec<Vec3>::read(v = Vec3(0), object["position"], *this);
            made->transform().setLocalPosition(v);
        }
        path_ = where + ".rotation";
        if (object.contains("rotation")) {
            FieldCodec<Vec3>::read(v = Vec3(0), object["rotation"], *this);
            made->transform().setLocalEulerAngles(v);
        }
        path_ = where + ".scale";
        if (object.contains("scale")) {
            FieldCodec<Vec3>::read(v = Vec3(1), object["scale"], *this);
            made->transform().setLocalScale(v);
        }
        if (!bare && object.contains("components")) {
            const json& list = object["components"];
            if (!list.is_array())
                error(where + ".components", "a list of components");
            else
                for (std::size_t i = 0; i < list.size(); ++i)
                    buildComponent(*made, list[i], fmt::format("{}.components[{}]", where, i));
        }
        return made;
    }

    std::vector<Work> work_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::deque<json> kept_;
    std::size_t built_ = 0;
    std::size_t colliders_ = 0;
    bool tooManyColliders_ = false;  // nothing more is built
    bool consume_ = false;
    bool everyBranch_ = false;
    const StoredInts* ints_ = nullptr;
    LeftOutTally* tally_ = nullptr;
    std::map<std::string, std::size_t, std::less<>> sizes_;
    std::set<std::string, std::less<>> counting_;

public:
    // Resolves every reference; `lookup` finds an object by path.
    void resolve(const std::function<SceneObject*(std::string_view)>& lookup) {
        // Past the colliders' limit nothing more was built: a reference to what was not
        // would only bury the one error that matters.
        if (tooManyColliders_) references_.clear();
        for (auto& ref : references_) {
            SceneObject* target = lookup(ref.path);
            if (!target) {
                errors.push_back(fmt::format("{}: {}: expected an object path, but there is no object \"{}\"", file_,
                                             ref.where, ref.path));
                continue;
            }
            std::string problem = ref.assign(target);
            if (!problem.empty())
                errors.push_back(
                    fmt::format("{}: {}: expected {}, but \"{}\" is not one", file_, ref.where, problem, ref.path));
        }
        references_.clear();
    }

    // FieldReader
    void fail(std::string_view expected) override {
        errors.push_back(fmt::format("{}: {}: expected {}", file_, path_, expected));
    }
    void resolveObject(std::string_view path, std::function<std::string(SceneObject*)> assign) override {
        references_.push_back({path_, std::string(path), std::move(assign)});
    }
    std::shared_ptr<const json> findTemplate(std::string_view name) override {
        auto it = templates_.find(name);
        return it == templates_.end() ? nullptr : it->second;
    }
    void enterIndex(std::size_t i) override {
        stack_.push_back(path_);
        path_ += fmt::format("[{}]", i);
    }
    void leaveIndex() override {
        path_ = stack_.back();
        stack_.pop_back();
    }

    void error(const std::string& where, std::string_view expected) {
        errors.push_back(fmt::format("{}: {}: expected {}", file_, where, expected));
    }

private:
    void buildComponent(SceneObject& object, const json& entry, const std::string& where) {
        if (!entry.is_object()) return error(where, "a component object with a \"type\"");
        if (!entry.contains("type") || !entry["type"].is_string())
            return error(where + ".type", "a component type name");
        const std::string type = entry["type"].get<std::string>();
        const ClassInfo* info = registry_.find(type);
        if (!info || !info->create)
            return error(where + ".type", fmt::format("a known component type (there is no \"{}\")", type));
        std::unique_ptr<Component> component = info->create();
        for (auto& [key, value] : entry.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (value.is_boolean())
                    component->setEnabled(value.get<bool>());
                else
                    error(where + ".enabled", "true or false");
                continue;
            }
            const FieldInfo* field = info->findField(key);
            path_ = fmt::format("{}.{}", where, key);
            if (!field) {
                error(path_, fmt::format("a field of {} (it has no \"{}\")", type, key));
                continue;
            }
            if (field->required && value.is_null()) {
                error(path_, "a value (this field is required)");
                continue;
            }
            field->read(*component, value, *this);
        }
        for (const FieldInfo& field : info->fields)
            if (field.required && !entry.contains(field.name))
                error(where, fmt::format("the required field \"{}\" of {}", field.name, type));
        if (info->validate)
            if (std::string problem = info->validate(*component); !problem.empty()) error(where, problem);
        if (dynamic_cast<const Collider*>(component.get()) && ++colliders_ > kMaxColliders && !tooManyColliders_) {
            tooManyColliders_ = true;
            error(where, fmt::format("at most {} colliders in one file, templates built", kMaxColliders));
        }
        object.attach(std::move(component));
    }

    Engine& engine_;
    const ComponentRegistry& registry_;
    std::string file_;
    std::string path_;
    std::vector<std::string> stack_;
    std::map<std::string, std::shared_ptr<const json>, std::less<>> templates_;
    std::vector<PendingReference> references_;
};

std::string joinErrors(const std::vector<std::string>& errors) {
    std::string out;
    for (const auto& e : errors) out += (out.empty() ? "" : "\n") + e;
    // Names quoted from the file may hold bytes that are not UTF-8.
    return printableText(out);
}

struct ParsedScene {
    json doc;
    std::string error;
    LeftOutTally leftOut;
};

// What the reader may leave out of a file: the parts of objects whose `buildWhen` does
// not hold for `ints` (null: nothing is left out).
ParsedScene readSceneFile(const std::filesystem::path& file, const StoredInts* ints) {
    ParsedScene parsed;
    std::string text, why;
    switch (readFileGuarded(file, FileLimits::kScene, text, why)) {
        case FileRead::Read:
            break;
        case FileRead::Missing:
            parsed.error = fmt::format("scene file {} cannot be opened (no such scene)", printableText(file.string()));
            return parsed;
        case FileRead::Refused:
            parsed.error = fmt::format("scene file {} cannot be read: {}", printableText(file.string()), why);
            return parsed;
    }
    if (ints) {
        JsonLeaveOut leave{"buildWhen",
                           [ints](const json& when) {
                               std::string key;
                               long long is = 0;
                               if (!buildCondition(when, key, is)) return false;
                               const auto it = ints->find(key);
                               return (it == ints->end() ? 0 : it->second) != is;
                           },
                           {"children", "components"},
                           "children",
                           "template",
                           {}};
        if (readJsonQuickly(text, parsed.doc, &leave)) {
            parsed.leftOut = std::move(leave.tally);
            return parsed;
        }
    }
    parsed.doc = parseSceneText(text, file.string(), parsed.error);
    return parsed;
}

// How many aliases may stand in a row before the scene itself (a loop is an error).
constexpr int kMaxAliasChain = 8;

// A scene name that stays inside the scenes folder.
bool plainSceneName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

// Follows `{"scene": NAME, "alias": OTHER}` files to the scene that has the objects.
// `file` ends as the file the objects come from, `target` as that scene's own name.
ParsedScene readSceneFollowingAliases(const std::filesystem::path& folder, const std::string& name,
                                      std::filesystem::path& file, std::string& target, const StoredInts* ints) {
    target = name;
    file = folder / (name + ".json");
    ParsedScene parsed = readSceneFile(file, ints);
    for (int hops = 0; parsed.error.empty() && parsed.doc.is_object() && parsed.doc.contains("alias"); ++hops) {
        const json& alias = parsed.doc["alias"];
        for (auto& [key, value] : parsed.doc.items())
            if (key != "scene" && key != "alias") {
                parsed.error =
                    fmt::format("{}: {}: expected only \"scene\" and \"alias\" in an alias", file.string(), key);
                return parsed;
            }
        if (parsed.doc.contains("scene") &&
            (!parsed.doc["scene"].is_string() || parsed.doc["scene"].get<std::string>() != target)) {
            parsed.error = fmt::format("{}: scene: expected the scene's own name \"{}\"", file.string(), target);
            return parsed;
        }
        if (!alias.is_string() || !plainSceneName(alias.get<std::string>())) {
            parsed.error = fmt::format("{}: alias: expected the name of another scene", file.string());
            return parsed;
        }
        if (hops >= kMaxAliasChain || alias.get<std::string>() == name) {
            parsed.error =
                fmt::format("{}: alias: expected a scene that is not an alias of itself (\"{}\" leads back or too far)",
                            file.string(), alias.get<std::string>());
            return parsed;
        }
        const std::filesystem::path from = file;
        target = alias.get<std::string>();
        file = folder / (target + ".json");
        parsed = readSceneFile(file, ints);
        if (!parsed.error.empty()) parsed.error = fmt::format("{}: alias: {}", from.string(), parsed.error);
    }
    return parsed;
}

std::string checkTopLevel(const json& doc, const std::string& file, std::string_view name) {
    if (!doc.is_object()) return fmt::format("{}: (top): expected an object with \"objects\"", file);
    for (auto& [key, value] : doc.items())
        if (key != "scene" && key != "templates" && key != "objects")
            return fmt::format("{}: {}: expected one of scene, templates, objects", file, key);
    if (doc.contains("scene") && (!doc["scene"].is_string() || doc["scene"].get<std::string>() != name))
        return fmt::format("{}: scene: expected the scene's own name \"{}\"", file, name);
    if (!doc.contains("objects") || !doc["objects"].is_array())
        return fmt::format("{}: objects: expected a list of objects", file);
    return {};
}

// A scene being read (perhaps on a worker) and built root by root.
class FileSceneBuild final : public SceneBuild {
public:
    // `name` is the scene asked for; when its file is an alias the objects come from
    // the scene it stands for, and the built scene still carries `name`.
    // `everyBranch`: what `buildWhen` would leave out is built too.
    FileSceneBuild(Engine& engine, const ComponentRegistry& registry, const std::filesystem::path& folder,
                   std::string name, bool onWorker, bool everyBranch)
        : builder_(engine, registry), name_(std::move(name)) {
        builder_.consumeDocuments();
        if (everyBranch)
            builder_.buildEveryBranch();
        else
            ints_ = std::make_shared<const StoredInts>(storedInts(engine));
        auto read = [folder, name = name_, ints = ints_] {
            Read r;
            if (plainSceneName(name))
                r.parsed = readSceneFollowingAliases(folder, name, r.file, r.target, ints.get());
            else
                r.parsed.error = fmt::format("there is no scene \"{}\" (a scene is named without folders)", name);
            return r;
        };
        if (onWorker)
            parsing_ = std::async(std::launch::async, read);
        else
            take(read());
    }

    bool step(std::size_t maxObjects) override {
        if (!error_.empty()) return false;
        if (!ready_) {
            // Waiting here keeps the frame on which building starts the same on every run.
            take(parsing_.get());
        }
        if (!scene_) {
            if (!parsed_.error.empty()) return fail(parsed_.error);
            if (auto problem = checkTopLevel(parsed_.doc, file_, target_); !problem.empty()) return fail(problem);
            builder_.readTemplates(parsed_.doc);
            // The objects the file builds once its templates are applied pace the build,
            // and a file that would build too many loads nothing.
            for (const json& root : parsed_.doc["objects"]) {
                total_ = std::min(total_ + builder_.countObjects(root), Builder::kMaxObjects + 1);
                if (total_ > Builder::kMaxObjects)
                    return fail(fmt::format("{}: objects: expected at most {} objects in one file, templates built",
                                            file_, Builder::kMaxObjects));
            }
            scene_ = std::make_unique<Scene>(name_);
        }
        const json& roots = parsed_.doc["objects"];
        // Objects are built one at a time, so a big root spreads over several frames.
        std::size_t budget = maxObjects;
        while (budget > 0) {
            if (builder_.idle()) {
                if (next_ >= roots.size()) break;
                builder_.start(roots[next_], fmt::format("objects[{}]", next_));
                ++next_;
            }
            const std::size_t n = builder_.run(budget);
            budget -= n;
            built_ += n;
            for (auto& root : builder_.takeRoots()) scene_->adoptRoot(std::move(root));
        }
        if (!builder_.idle() || next_ < roots.size()) return checkErrors() && false;
        builder_.resolve([this](std::string_view path) { return scene_->findPath(path); });
        parsed_.doc = json();  // what is left of the file: the objects' bare skeleton
        return checkErrors();
    }
    float progress() const override {
        return total_ ? static_cast<float>(built_) / static_cast<float>(total_ + 1) : 0.0f;
    }
    const std::string& error() const override { return error_; }
    std::unique_ptr<Scene> take() override { return std::move(scene_); }

private:
    struct Read {
        ParsedScene parsed;
        std::filesystem::path file;
        std::string target;
    };
    void take(Read r) {
        parsed_ = std::move(r.parsed);
        file_ = r.file.string();
        target_ = std::move(r.target);
        builder_.setFile(file_);
        builder_.judgeBy(ints_.get(), &parsed_.leftOut);
        ready_ = true;
    }
    bool fail(std::string message) {
        error_ = std::move(message);
        scene_.reset();
        return false;
    }
    bool checkErrors() {
        if (builder_.errors.empty()) return true;
        return fail(joinErrors(builder_.errors));
    }

    Builder builder_;
    std::string file_;
    std::string name_;
    std::string target_;
    std::shared_ptr<const StoredInts> ints_;
    std::future<Read> parsing_;
    ParsedScene parsed_;
    bool ready_ = false;
    std::unique_ptr<Scene> scene_;
    std::size_t next_ = 0;
    std::size_t total_ = 0;
    std::size_t built_ = 0;
    std::string error_;
};

}  // namespace

std::unique_ptr<SceneBuild> SceneFiles::open(Engine& engine, std::string_view name, bool onWorker) {
    return std::make_unique<FileSceneBuild>(engine, registry_, folder_, std::string(name), onWorker, everyBranch_);
}

std::unique_ptr<Scene> SceneFiles::buildScene(Engine& engine, const json& doc, std::string_view file,
                                              std::string_view name, std::string& error) const {
    if (auto problem = checkTopLevel(doc, std::string(file), name); !problem.empty()) {
        error = problem;
        return nullptr;
    }
    Builder builder(engine, registry_, std::string(file));
    if (everyBranch_) builder.buildEveryBranch();
    builder.readTemplates(doc);
    std::size_t total = 0;
    for (const json& root : doc["objects"])
        total = std::min(total + builder.countObjects(root), Builder::kMaxObjects + 1);
    if (total > Builder::kMaxObjects) {
        error = fmt::format("{}: objects: expected at most {} objects in one file, templates built", file,
                            Builder::kMaxObjects);
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(std::string(name));
    const json& roots = doc["objects"];
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (auto root = builder.build(roots[i], fmt::format("objects[{}]", i))) scene->adoptRoot(std::move(root));
    builder.resolve([&](std::string_view path) { return scene->findPath(path); });
    if (!builder.errors.empty()) {
        error = joinErrors(builder.errors);
        return nullptr;
    }
    return scene;
}

std::unique_ptr<SceneObject> SceneFiles::buildTemplate(Engine& engine, const Prefab& prefab, std::string& error) {
    const std::string file = prefab.file.empty() ? std::string("template ") + prefab.name : prefab.file;
    Builder builder(engine, registry_, file);
    if (everyBranch_) builder.buildEveryBranch();
    // Only the template itself is at hand here, not the rest of its file.
    if (prefab.description) {
        std::map<std::string, std::shared_ptr<const json>, std::less<>> own;
        own[prefab.name] = prefab.description;
        builder.useTemplates(own);
    }
    auto root = builder.build(*prefab.description, "templates." + prefab.name);
    if (root) {
        SceneObject* made = root.get();
        // Paths inside a template start at the template's own root; others name the world.
        builder.resolve([&](std::string_view path) -> SceneObject* {
            const auto slash = path.find('/');
            if (path.substr(0, slash) == made->name())
                return slash == std::string_view::npos ? made : made->findPath(path.substr(slash + 1));
            return engine.findPath(path);
        });
    }
    if (!builder.errors.empty() || !root) {
        error = joinErrors(builder.errors);
        return nullptr;
    }
    return root;
}

}  // namespace platform
