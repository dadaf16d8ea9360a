// The model format's facts, made from model/model_format.h by
// tools/format_facts (`format_facts --write .` after a change there; a test
// checks that they agree). Not to be edited here.
export const kHeaderSize = 8;
export const kVertexRecordSize = 20;
export const kNormalRecordSize = 12;
export const kTriangleRecordSize = 16;
export const kMaxVertices = 65536;
export const kModelExtensions = ['.inf', '.ver', '.nor', '.tri'];
export const kCornerOrder = [0, 2, 1];
export const kValuePrefix = '0x';
export const kValueHexDigits = 8;
