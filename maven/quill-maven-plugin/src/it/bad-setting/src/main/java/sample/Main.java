package sample;

public final class Main {
    public static void main(String[] args) {
        System.out.println("bad-setting runs");
    }
}
