// The reading rules for service answers.
#include "common/json_read.h"

#include <algorithm>
#include <limits>

namespace elumira {

namespace {

// A function-local static, so the reference jsonList returns for a missing member stays valid
// after the call returns.
const Json &emptyList()
{
    static const Json list = Json::array();
    return list;
}

const Json &emptyObject()
{
    static const Json object = Json::object();
    return object;
}

// Null both when object is not an object and when key is absent, so a list or number standing in
// for the container reads like a missing member.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The deepest nesting of lists and objects in text, counted outside strings; stops counting past limit.
int nestingDepth(std::string_view text, int limit)
{
    // depth is the number of brackets open now, deepest the most ever open at once; for example
    // "[{},[[1]]]" reaches 3.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            if (ch == '\\')
                ++i; // the escaped character never ends the string
            else if (ch == '"')
                inString = false;
            continue;
        }
        switch (ch) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Returns as soon as one bracket passes limit: with limit 64, the 65th nested bracket
            // returns 65, which the caller's greater-than test refuses.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
            break;
        case ']':
        case '}':
            // A closing bracket too many is the parser's to refuse.
            depth = std::max(0, depth - 1);
            break;
        default:
            break;
        }
    }
    return deepest;
}

} // namespace

Json parseJsonBounded(std::string_view text, std::string *error, int maxDepth)
{
    // The depth scan runs first, so a text refused here never has a tree built for it.
    if (nestingDepth(text, maxDepth) > maxDepth) {
        if (error)
            *error = "the JSON text nests deeper than " + std::to_string(maxDepth) + " levels";
        return Json(Json::value_t::discarded);
    }
    try {
        // A syntax error raises a Json::exception, which ends in the same discarded result, with
        // its message.
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception &failure) {
        if (error)
            *error = failure.what();
        return Json(Json::value_t::discarded);
    }
}

QString jsonText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    if (value.is_null() || value.is_discarded())
        return {};
    // For example, 12 reads "12", 1.5 reads "1.5" and true reads "true".
    if (value.is_number() || value.is_boolean())
        return QString::fromStdString(value.dump());
    // Lists and objects are not text; their JSON text is the most useful reading.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString jsonText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value ? jsonText(*value) : QString();
}

long long jsonInt(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return 0;
    if (value->is_number_float()) {
        // Out-of-range and non-finite numbers are clamped rather than cast, which would be undefined.
        const double number = value->get<double>();
        // NaN is the only value not equal to itself, so this test sends NaN to 0.
        if (!(number == number))
            return 0;
        // 1e19 gives the largest long long; the bound lies just under 2^63, so the cast below only
        // sees values it can hold.
        if (number >= 9.2e18)
            return std::numeric_limits<long long>::max();
        if (number <= -9.2e18)
            return std::numeric_limits<long long>::min();
        // Truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
        return static_cast<long long>(number);
    }
    if (value->is_number_unsigned()) {
        const auto number = value->get<unsigned long long>();
        return number > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
            ? std::numeric_limits<long long>::max()
            : static_cast<long long>(number);
    }
    if (value->is_number_integer())
        return value->get<long long>();
    // The text is trimmed first, so " 42 " gives 42; "4x", empty text, or digits beyond the long
    // long range fail toLongLong and give 0.
    if (value->is_string()) {
        bool ok = false;
        const long long number = QString::fromStdString(value->get_ref<const std::string &>()).trimmed().toLongLong(&ok);
        return ok ? number : 0;
    }
    return 0;
}

// The result refers into object or the shared empty list, so it lives only as long as object does.
const Json &jsonList(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return emptyList();
    if (!value->is_array())
        throw JsonShapeError(std::string("The member \"") + key + "\" is not a list");
    return *value;
}

const Json &jsonObject(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return emptyObject();
    if (!value->is_object())
        throw JsonShapeError(std::string("The member \"") + key + "\" is not an object");
    return *value;
}

Json errorEnvelope(const QString &marker, const QString &message)
{
    Json envelope = Json::object();
    // The code is stored as text, but hasCode matches it whether a code arrives as text or as a
    // number.
    envelope["code"] = "500";
    envelope["msg"] = (marker + message).toStdString();
    return envelope;
}

bool hasCode(const Json &answer, const char *code)
{
    // jsonText turns a number into its text, so both "code": 200 and "code": "200" match "200"; a
    // missing code reads as empty.
    return jsonText(answer, "code") == QLatin1String(code);
}

} // namespace elumira
