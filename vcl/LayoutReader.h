// The stored-layout reader: applies a form's layout text to its root object.
//
//   object MainForm: TMainForm        root block; the class must be Root's
//     Left = 333                      integer: decimal, negative or $hex
//     Caption = 'It''s' + #13#10'x'   string: '' is a quote, #nn a character code
//     Color = clWhite                 enumeration, colour name, true/false, component
//     Font.Style = [fsBold]           dotted path into a sub-object; set
//     Lines.Strings = ('a' 'b')       string list
//     Picture.Data = {424D}           binary as hex, or: resource 'name'
//     OnActivate = FormActivate       event bound to a method of the root
//     object Child: TClass ... end    nested object, owned by the root
//   end                               // comments run to the end of a line
//
// Order of work: the root and every created object are marked loading; a
// nested object is created with the root as owner, named, given its enclosing
// object (SetParentComponent) and then its properties in file order. Component
// references are resolved once the whole text is read, so they may point
// forward. Finally each component, root first and then in file order, gets
// Loaded() and loses its loading mark.
//
// Every fault throws EReadError naming the line: "<source> line 12: unknown
// class 'TFoo'". After a failure the objects made so far are owned by the
// root, so destroying the root cleans up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TComponent;

// The root's name is set from the layout only when the root has none yet.
void ReadLayout(TComponent* Root, std::string_view Text, std::string_view SourceName = {});

// Binary data kept inside the program (the layout text, pictures), found by
// name without regard to case. The bytes are not copied, never change and
// must outlive the program's use of them, pictures read from them included;
// registering a name again replaces it.
void RegisterResource(const std::string& Name, const uint8_t* Data, size_t Size);
bool FindResource(std::string_view Name, const uint8_t*& Data, size_t& Size);

// Reads the layout stored as resource Name; a missing resource is an EReadError.
void ReadLayoutResource(TComponent* Root, std::string_view Name);
