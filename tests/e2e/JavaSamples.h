#pragma once

#include <QByteArray>

namespace tovan::test {

// A Java program javac rejects: the statement on line 3 lacks its ';'.
inline const QByteArray brokenJavaSource = "public class Broken {\n"
                                           "    public static void main(String[] args) {\n"
                                           "        System.out.println(\"never\")\n"
                                           "    }\n"
                                           "}\n";

} // namespace tovan::test
