record R(int a) { R { } } enum E { A { void m() {} }, B; } sealed interface S permits X {}
@interface N { int v() default 1; }
class C { Object o = switch (x) { case null -> new Object() { }; default -> { yield () -> { class L {} }; } }; String t = """
  x
"""; }