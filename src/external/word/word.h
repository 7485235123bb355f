// Shared declarations of the tarnel.external.word module: Word template components and filling.
#pragma once

#include "binding/binding.h"

namespace tarnel::word {

namespace nb = nanobind;
using namespace tarnel::binding;

namespace names {
inline Name json{"json"}, API{"API"}, File{"File"}, post_addon{"_post_on_addon_endpoint"},
    WordFileError{"WordFileError"}, BytesIO{"BytesIO"}, WordFileResult{"WordFileResult"},
    WordFileComponent{"WordFileComponent"}, WordFileTag{"WordFileTag"},
    WordFileImage{"WordFileImage"}, create_body{"_create_fill_word_file_request_body"},
    call_addon{"_call_fill_word_file_addon"}, open_{"open"};
inline Name identifier{"identifier"}, value{"value"}, file_content{"file_content"}, width{"width"},
    height{"height"}, get_file_content{"_get_file_content"}, serialize{"_serialize"},
    init{"__init__"}, file{"_file"}, components{"_components"}, result{"_result"},
    stored_content{"_file_content"}, tell{"tell"}, seek{"seek"}, read{"read"}, write{"write"},
    dumps{"dumps"}, from_data{"from_data"}, from_url{"from_url"}, open_binary{"open_binary"},
    upload{"_upload_temporary_file"}, urls{"_generate_temporary_file_urls"},
    getvalue_binary{"getvalue_binary"}, update{"update"};
inline Name kw_timeout{"timeout"}, kw_error_mapping{"error_mapping"};
} // namespace names

// The module state's slots: the own classes whose base constructors the components call.
enum class Own { Component, Tag, Image };

void bind_components(Module& m);
void bind_filling(Module& m);

} // namespace tarnel::word
