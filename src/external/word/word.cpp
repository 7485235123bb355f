// Word template components (tags, images) and the filling through the add-on service.
#include "word.h"

#include "codec/base64.h"

#include <string>

namespace tarnel::word {

namespace {

// Turns a Word template and a list of components into a filled document through a remote service,
// and binds the classes and functions for it. A tag or image serializes to a one-entry dict;
// create_body merges these, uploads them with the template as one JSON file and returns a body of
// URLs. call_addon posts that body, and fill then makes a File from the download URL in it.
// template_render keeps its result on the instance for template_result. The steps find each other
// through module globals and attributes by name, so a replaced global or overridden method takes
// effect.
nb::object none() {
    return nb::none();
}

// Components --------------------------------------------------------------------------------------

nb::object component_init(Call& c) {
    auto [self, identifier] = c.args<2>();
    // Stored as given, without a check. create_body later uses it as a dict key, so it has to be
    // hashable.
    setattr(self, names::identifier, identifier);
    return none();
}

// Runs the parent's __init__ the way super() does. own names the class whose parent is wanted, not
// the parent itself, so Own::Tag and Own::Image both lead to component_init.
void base_init(const Call& c, Own own, nb::handle self, nb::handle identifier) {
    call(super_attr(c.state().object(own), self, names::init), {identifier});
}

nb::object tag_init(Call& c) {
    auto [self, identifier, value] = c.args<3>();
    base_init(c, Own::Tag, self, identifier);
    setattr(self, names::value, value);
    return none();
}

// For identifier "name" and value 5 the result is {"name": {"value": 5}}. The value is not
// converted here, so it must be something json.dumps accepts when create_body writes the payload.
nb::object tag_serialize(Call& c) {
    auto [self] = c.args<1>();
    nb::dict inner;
    inner["value"] = getattr(self, names::value);
    nb::dict out;
    set_item(out, getattr(self, names::identifier), inner);
    return out;
}

nb::object image_init(Call& c) {
    auto [self, file, identifier, width, height] = c.args<5>();
    base_init(c, Own::Image, self, identifier);
    // Looked up on self, so a subclass's _get_file_content is used. The image is read now and only
    // its text is kept, which lets the caller close the file once the constructor returns.
    setattr(self, names::file_content, call_method(self, names::get_file_content, {file}));
    setattr(self, names::width, width);
    setattr(self, names::height, height);
    return none();
}

nb::object image_serialize(Call& c) {
    auto [self] = c.args<1>();
    nb::dict inner;
    inner["value"] = getattr(self, names::file_content);
    inner["type"] = "image";
    // Both size keys are present even when no size was given; None then becomes null in the JSON.
    inner["width"] = getattr(self, names::width);
    inner["height"] = getattr(self, names::height);
    nb::dict out;
    set_item(out, getattr(self, names::identifier), inner);
    return out;
}

nb::object image_from_path(Call& c) {
    auto [cls, file_path, identifier, width, height] = c.args<5>();
    // The constructor runs inside the context because it reads the stream; after the file is
    // closed that read would fail. Calling cls instead of a fixed class gives a subclass its own
    // type.
    return with_context(call(c.global(names::open_), {file_path, nb::str("rb")}),
                        [&](nb::handle f) { return call(cls, {f, identifier, width, height}); });
}

// The whole stream from its start as bytes; the stream is left where it was.
std::string read_whole(nb::handle stream) {
    // The position is taken before the seek: a stream standing at 10 is read from 0 and put back
    // at 10. The stream must therefore support tell and seek.
    nb::object position = call_method(stream, names::tell);
    call_method(stream, names::seek, {nb::int_(0)});
    nb::object data = call_method(stream, names::read);
    call_method(stream, names::seek, {position});
    char* bytes = nullptr;
    Py_ssize_t size = 0;
    // A read that gave something other than bytes, as a text-mode stream does, is refused here.
    // Asking for the size allows zero bytes within the data. The pointer belongs to data, so the
    // content is copied into the string before data is released.
    checked_status(PyBytes_AsStringAndSize(data.ptr(), &bytes, &size));
    return std::string(bytes, static_cast<size_t>(size));
}

// JSON has no type for raw bytes, so they travel as text: the three bytes "abc" become "YWJj".
nb::object base64_text(std::string_view data) {
    std::string encoded;
    codec::base64_encode(data, encoded);
    return make_str(encoded);
}

nb::object image_get_file_content(Call& c) {
    auto [file] = c.args<1>();
    return base64_text(read_whole(file));
}

// Filling -----------------------------------------------------------------------------------------

nb::object result_init(Call& c) {
    auto [self, file_content] = c.args<2>();
    // Comes before the attribute is set, so when the check raises, no content is stored on the
    // instance.
    check_file_content(file_content);
    setattr(self, names::stored_content, file_content);
    return none();
}

nb::object template_init(Call& c) {
    auto [self, file, components] = c.args<3>();
    setattr(self, names::file, file);
    setattr(self, names::components, components);
    // None marks a template that has not been rendered; template_result tests for it and
    // template_render replaces it.
    setattr(self, names::result, nb::none());
    return none();
}

nb::object template_from_path(Call& c) {
    auto [cls, file_path, components] = c.args<3>();
    // The file is copied into memory because rendering reads the template later, when the with
    // block has already closed the file.
    nb::object stream = call(c.global(names::BytesIO));
    with_context(call(c.global(names::open_), {file_path, nb::str("rb")}), [&](nb::handle f) {
        call_method(stream, names::write, {call_method(f, names::read)});
        return nb::none();
    });
    // The write leaves the stream at its end. No rewind is needed, since read_whole seeks to 0
    // before it reads.
    return call(cls, {stream, components});
}

nb::object create_body(Call& c) {
    auto [template_, components] = c.args<2>();
    nb::dict tags;
    // The components are walked once and may come from any iterable. An empty one gives an empty
    // tags dict; a generator would be spent by the time of a second render.
    nb::object it = iterate(components);
    while (nb::object component = next_item(it)) {
        nb::object identifier = getattr(component, names::identifier);
        // Must come before update, which would silently replace the earlier entry: two components
        // called "logo" raise here, before the template is read or anything is uploaded. The check
        // looks at identifier while update takes the keys from _serialize, so a new component type
        // must use its identifier as its key.
        if (contains(tags, identifier))
            raise(c.global(names::WordFileError),
                  "There are two equal tags: " + to_text(identifier));
        call_method(tags, names::update, {call_method(component, names::serialize)});
    }
    // Puts the stream back where it was, so the same template object can be rendered again.
    const std::string document = read_whole(template_);
    nb::object api = call(c.global(names::API));
    nb::dict payload;
    payload["file_content"] = base64_text(document);
    payload["tags"] = tags;
    // A tag value that JSON cannot express raises here, before the upload.
    nb::object text = call_method(c.global(names::json), names::dumps, {payload});
    nb::object file = call_method(c.global(names::File), names::from_data, {text});
    // The upload happens while the file is open, and the URL it returns becomes the value of the
    // whole with_context call.
    nb::object download_url =
        with_context(call_method(file, names::open_binary),
                     [&](nb::handle stream) { return call_method(api, names::upload, {stream}); });
    nb::object urls[3];
    // The order counts: the upload URL, the arguments for that upload, then the download URL.
    unpack(call_method(api, names::urls), urls, 3);
    nb::dict body;
    // The body carries locations only. Template and tags sit in the uploaded file, and fill reads
    // result_download_url back from this same dict.
    body["download_url"] = download_url;
    body["result_upload_url"] = urls[0];
    body["result_upload_kwargs"] = urls[1];
    body["result_download_url"] = urls[2];
    return body;
}

nb::object call_addon(Call& c) {
    auto [body] = c.args<1>();
    nb::dict mapping;
    // An error the service reports under the name TemplateSyntaxError is to reach the caller as
    // this module's WordFileError.
    mapping["TemplateSyntaxError"] = c.global(names::WordFileError);
    call_kw(c.global(names::post_addon), {nb::str("fillwordfile/v3/jobs/"), body},
            {{names::kw_timeout, nb::int_(60)}, {names::kw_error_mapping, mapping}});
    // The reply is not passed on; the result is reached through the URL already in the body.
    return none();
}

// The body, the service's fill and the File over the result location.
nb::object fill(const Call& c, nb::handle template_, nb::handle components) {
    nb::object body = call(c.global(names::create_body), {template_, components});
    call(c.global(names::call_addon), {body});
    // This URL was generated before the post, so nothing from the service's reply is needed. When
    // either earlier step raises, no File is made.
    return call_method(c.global(names::File), names::from_url,
                       {get_item(body, nb::str("result_download_url"))});
}

nb::object render_word_file(Call& c) {
    auto [template_, components] = c.args<2>();
    // Gives the File itself, whereas template_render goes on to read its bytes into a
    // WordFileResult.
    return fill(c, template_, components);
}

nb::object template_render(Call& c) {
    auto [self] = c.args<1>();
    nb::object file = fill(c, getattr(self, names::file), getattr(self, names::components));
    nb::object content = call_method(file, names::getvalue_binary);
    nb::object result =
        call_kw(c.global(names::WordFileResult), {}, {{names::file_content, content}});
    // Set only after the fill, the read and the wrapping have all succeeded, so a failed second
    // render leaves the earlier result in place.
    setattr(self, names::result, result);
    return result;
}

nb::object template_result(Call& c) {
    auto [self] = c.args<1>();
    nb::object result = getattr(self, names::result);
    if (result.is_none())
        raise(c.global(names::WordFileError), "Render template first before trying to get results");
    return result;
}

} // namespace

// The order of the blocks matters: WordFileTag and WordFileImage fetch WordFileComponent from the
// module's globals as their base, so it has to be bound first. ABC must already be there from the
// imports in the module body.
void bind_components(Module& m) {
    const Ann str = Ann::str();
    {
        ClassBuilder cls(m, "WordFileComponent", {m.globals()["ABC"]},
                         "Abstract base class for specific word file components, such as tags, "
                         "images...");
        // __init__ is abstract and yet has a working body: a concrete component must define its
        // own and reaches this one through base_init.
        cls.abstract_method({"__init__",
                             component_init,
                             {self_(), arg("identifier", str)},
                             Ann::unannotated(),
                             ":param identifier: used to find the location in the template"})
            .abstract_method({"_serialize", abstract_body, {self_()}, Ann::dict()});
        m.state().keep(Own::Component, cls.finish_and_bind(), &names::WordFileComponent);
    }
    {
        ClassBuilder cls(m, "WordFileTag", {m.globals()["WordFileComponent"]},
                         "Add a value in a Word file template by tag.");
        cls.method({"__init__",
                    tag_init,
                    {self_(), arg("identifier", str), arg("value", Ann::expr("Any"))},
                    Ann::unannotated(),
                    ":param identifier: used to find the location in the template\n"
                    ":param value: what needs to be placed at tag location"})
            .method({"_serialize", tag_serialize, {self_()}, Ann::dict()});
        // Fills the slot from which base_init takes the class for its super() lookup; tag_init
        // depends on it.
        m.state().keep(Own::Tag, cls.finish_and_bind(), &names::WordFileTag);
    }
    {
        ClassBuilder cls(m, "WordFileImage", {m.globals()["WordFileComponent"]},
                         "Add an image in a Word file template.\n\n"
                         "With neither width nor height the image keeps its own size; with one "
                         "of them the other is scaled to match; with both the aspect ratio may "
                         "change.");
        const Ann number = Ann::expr("Optional[float]");
        cls.method({"__init__",
                    image_init,
                    {self_(), arg("file", Ann::expr("BinaryIO")), arg("identifier", str),
                     arg("width", number).def_none(), arg("height", number).def_none()},
                    Ann::unannotated(),
                    ":param file: image to be placed at the tag location\n"
                    ":param identifier: used to find the location in the template\n"
                    ":param width: optional parameter for sizing. in Pt\n"
                    ":param height: optional parameter for sizing. in Pt"})
            .class_method({"from_path",
                           image_from_path,
                           {cls_(), arg("file_path"), arg("identifier", str),
                            arg("width", number).def_none(), arg("height", number).def_none()},
                           Ann::text_ref("WordFileImage"),
                           "Create a WordFileImage from an image defined by its file path."})
            .method({"_serialize", image_serialize, {self_()}, Ann::dict()})
            .static_method({"_get_file_content",
                            image_get_file_content,
                            {arg("file", Ann::expr("BinaryIO"))},
                            str,
                            "Get the file content, base64 encode it and decode it as a string to "
                            "make the content JSON serializable."});
        m.state().keep(Own::Image, cls.finish_and_bind(), &names::WordFileImage);
    }
}

void bind_filling(Module& m) {
    {
        ClassBuilder cls(m, "WordFileResult", {}, "The result of filling a Word template.");
        cls.method({"__init__",
                    result_init,
                    {self_(), kwonly("file_content", Ann::type(&PyBytes_Type)).def_none()}})
            .property({"file_content",
                       stored_file_content,
                       {self_()},
                       Ann::type(&PyBytes_Type),
                       "The bytes of the filled document; ValueError when the result holds none."});
        // No Own slot is kept for this class: its constructor calls no base, and template_render
        // finds the class through the module's globals.
        cls.finish_and_bind();
    }
    {
        ClassBuilder cls(m, "WordFileTemplate", {},
                         "Fill wordfile template with components (e.g. text, image).\n\n"
                         "Note that the template file should be a BytesIO object of a .docx file "
                         "(not .doc). Prefer render_word_file.");
        const Ann components = Ann::expr("List[WordFileComponent]");
        cls.method({"__init__",
                    template_init,
                    {self_(), arg("file", Ann::expr("BytesIO")), arg("components", components)},
                    Ann::unannotated(),
                    ":param file: BytesIO object of the Word template\n"
                    ":param components: items that need to be inserted in the template"})
            .class_method({"from_path",
                           template_from_path,
                           {cls_(), arg("file_path"), arg("components", components)},
                           Ann::text_ref("WordFileTemplate"),
                           ":param file_path: Complete path including extension"})
            .method({"render",
                     template_render,
                     {self_()},
                     Ann::expr("WordFileResult"),
                     "This function renders the docx template and returns the resulting file."})
            .property({"result",
                       template_result,
                       {self_()},
                       Ann::expr("WordFileResult"),
                       "The result of the last successful render; WordFileError before one."});
        cls.finish_and_bind();
    }
    // fill looks up this function and the next one by the strings in names::create_body and
    // names::call_addon, so a rename has to be made in both places.
    m.function({"_create_fill_word_file_request_body",
                create_body,
                {arg("template", Ann::expr("BinaryIO")),
                 arg("components", Ann::expr("List[WordFileComponent]"))},
                Ann::dict(),
                "Create the body for the request which is sent to the add-on."});
    m.function({"_call_fill_word_file_addon",
                call_addon,
                {arg("body", Ann::dict())},
                Ann::returns_none()});
    m.function({"render_word_file",
                render_word_file,
                {arg("template", Ann::expr("BinaryIO")),
                 arg("components", Ann::expr("List[WordFileComponent]"))},
                Ann::expr("File"),
                "Fill Word file with components (e.g. text, image)."});
}

} // namespace tarnel::word
