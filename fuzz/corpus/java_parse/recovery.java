class A {
    void broken() {
    void next() {
    }
    y();
    }
    int f;
}
}}}