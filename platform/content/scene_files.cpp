#include "platform/content/scene_files.h"

#include <fmt/format.h>

#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene.h"

namespace platform {

using nlohmann::json;

nlohmann::json parseSceneText(const std::string& text, std::string_view file, std::string& error) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // Turn the byte offset into a line and column a person can go to.
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        const auto colon = what.rfind(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
        error = fmt::format("{}: line {}, column {}: not valid JSON: {}", file, line, column, what);
        return json();
    } catch (const json::out_of_range& e) {  // a number beyond what a double holds, such as 1e999
        std::string what = e.what();
        if (const auto bracket = what.find("] "); bracket != std::string::npos) what = what.substr(bracket + 2);
        error = fmt::format("{}: not valid JSON: {}", file, what);
        return json();
    }
}

namespace {

constexpr int kMaxTemplateDepth = 16;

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
            templates_[name] = std::make_shared<const json>(body);
        }
    }
    void useTemplates(const std::map<std::string, std::shared_ptr<const json>, std::less<>>& t) { templates_ = t; }
    const auto& templates() const { return templates_; }

    // Expands "template" references, so the object stands on its own.
    json expand(const json& object, const std::string& where, int depth = 0) {
        if (!object.is_object() || !object.contains("template")) return object;
        const json& name = object["template"];
        if (!name.is_string()) {
            error(where + ".template", "the name of a template");
            return object;
        }
        auto it = templates_.find(name.get<std::string>());
        if (it == templates_.end()) {
            error(where + ".template",
                  fmt::format("the name of a template (there is no \"{}\")", name.get<std::string>()));
            return object;
        }
        if (depth > kMaxTemplateDepth) {
            error(where + ".template", "templates that do not build on themselves");
            return object;
        }
        json base = expand(*it->second, "templates." + name.get<std::string>(), depth + 1);
        for (auto& [key, value] : object.items()) {
            if (key == "template") continue;
            if (key == "components" && value.is_array() && base.contains("components") &&
                base["components"].is_array()) {
                // A component of the same type overrides the template's fields.
                for (const json& c : value) {
                    bool merged = false;
                    for (json& b : base["components"]) {
                        if (c.is_object() && b.is_object() && c.contains("type") &&
                            b.value("type", json()) == c["type"]) {
                            for (auto& [k, v] : c.items()) b[k] = v;
                            merged = true;
                            break;
                        }
                    }
                    if (!merged) base["components"].push_back(c);
                }
            } else if (key == "children" && value.is_array() && base.contains("children") &&
                       base["children"].is_array()) {
                for (const json& c : value) base["children"].push_back(c);
            } else {
                base[key] = value;
            }
        }
        return base;
    }

    static std::size_t countObjects(const json& object) {
        std::size_t n = 1;
        if (object.is_object() && object.contains("children") && object["children"].is_array())
            for (const json& c : object["children"]) n += countObjects(c);
        return n;
    }

    std::unique_ptr<SceneObject> build(const json& raw, const std::string& where) {
        const json object = expand(raw, where);
        if (!object.is_object()) {
            error(where, "an object");
            return nullptr;
        }
        for (auto& [key, value] : object.items()) {
            static const char* known[] = {"name",     "tag",   "active",     "position",
                                          "rotation", "scale", "components", "children"};
            if (std::find(std::begin(known), std::end(known), key) == std::end(known))
                error(where + "." + key,
                      "one of name, tag, active, position, rotation, scale, components, children, template");
        }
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
        if (object.contains("components")) {
            const json& list = object["components"];
            if (!list.is_array())
                error(where + ".components", "a list of components");
            else
                for (std::size_t i = 0; i < list.size(); ++i)
                    buildComponent(*made, list[i], fmt::format("{}.components[{}]", where, i));
        }
        if (object.contains("children")) {
            const json& list = object["children"];
            if (!list.is_array())
                error(where + ".children", "a list of objects");
            else
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (auto child = build(list[i], fmt::format("{}.children[{}]", where, i)))
                        made->adoptChild(std::move(child));
        }
        return made;
    }

    // Resolves every reference; `lookup` finds an object by path.
    void resolve(const std::function<SceneObject*(std::string_view)>& lookup) {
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
            path_ = where + "." + key;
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
    return out;
}

struct ParsedScene {
    json doc;
    std::string error;
};

ParsedScene readSceneFile(const std::filesystem::path& file) {
    ParsedScene parsed;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        parsed.error = fmt::format("scene file {} cannot be opened (no such scene)", file.string());
        return parsed;
    }
    std::stringstream text;
    text << in.rdbuf();
    parsed.doc = parseSceneText(text.str(), file.string(), parsed.error);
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
                                      std::filesystem::path& file, std::string& target) {
    target = name;
    file = folder / (name + ".json");
    ParsedScene parsed = readSceneFile(file);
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
        parsed = readSceneFile(file);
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
    FileSceneBuild(Engine& engine, const ComponentRegistry& registry, std::filesystem::path folder, std::string name,
                   bool onWorker)
        : builder_(engine, registry), name_(std::move(name)) {
        auto read = [folder, name = name_] {
            Read r;
            if (plainSceneName(name))
                r.parsed = readSceneFollowingAliases(folder, name, r.file, r.target);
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
            const json& roots = parsed_.doc["objects"];
            // Each root is expanded from its templates once; its size paces the build.
            for (std::size_t i = 0; i < roots.size(); ++i) {
                expanded_.push_back(builder_.expand(roots[i], fmt::format("objects[{}]", i)));
                sizes_.push_back(Builder::countObjects(expanded_.back()));
                total_ += sizes_.back();
            }
            scene_ = std::make_unique<Scene>(name_);
        }
        std::size_t builtNow = 0;
        while (next_ < expanded_.size() && builtNow < maxObjects) {
            auto root = builder_.build(expanded_[next_], fmt::format("objects[{}]", next_));
            builtNow += sizes_[next_];
            built_ += sizes_[next_];
            ++next_;
            if (root) scene_->adoptRoot(std::move(root));
        }
        if (next_ < expanded_.size()) return checkErrors() && false;
        builder_.resolve([this](std::string_view path) { return scene_->findPath(path); });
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
    std::future<Read> parsing_;
    ParsedScene parsed_;
    bool ready_ = false;
    std::unique_ptr<Scene> scene_;
    std::vector<json> expanded_;
    std::vector<std::size_t> sizes_;
    std::size_t next_ = 0;
    std::size_t total_ = 0;
    std::size_t built_ = 0;
    std::string error_;
};

}  // namespace

std::unique_ptr<SceneBuild> SceneFiles::open(Engine& engine, std::string_view name, bool onWorker) {
    return std::make_unique<FileSceneBuild>(engine, registry_, folder_, std::string(name), onWorker);
}

std::unique_ptr<Scene> SceneFiles::buildScene(Engine& engine, const json& doc, std::string_view file,
                                              std::string_view name, std::string& error) const {
    if (auto problem = checkTopLevel(doc, std::string(file), name); !problem.empty()) {
        error = problem;
        return nullptr;
    }
    Builder builder(engine, registry_, std::string(file));
    builder.readTemplates(doc);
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
